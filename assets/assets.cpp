// The resources themselves are compiled in by qt_add_resources; this unit gives the library
// a body of its own.
namespace zobrak_assets_anchor {
int anchor = 0;
}
