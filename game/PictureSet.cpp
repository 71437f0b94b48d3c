/*
 * Each of the six pictures is decoded from the resources on its first lookup and then kept; the
 * mutable arrays let const lookups fill them.
 */
#include "game/PictureSet.h"

namespace zobrak {

QPixmap ResourcePicture(const QString& name) {
    return QPixmap(QStringLiteral(":/pictures/%1.png").arg(name));
}

const QPixmap& PictureSet::operator[](std::size_t k) const {
    if (!decoded_[k]) {
        pictures_[k] = ResourcePicture(pattern_.arg(k));
        decoded_[k] = true;
    }
    return pictures_[k];
}

void PictureSet::DecodeAll() const {
    for (std::size_t k = 0; k < Size; ++k) {
        (void)(*this)[k];
    }
}

} // namespace zobrak
