#pragma once
// The main window's pictures, decoded from the resources when first asked for: start-up decodes
// only what the first paint shows, and the window decodes the rest right after that paint.

#include <QPixmap>
#include <QString>
#include <array>
#include <cstddef>
#include <utility>

namespace zobrak {

// The picture ":/pictures/<name>.png".
QPixmap ResourcePicture(const QString& name);

// Six pictures named by one pattern ("cell%1" is cell0 to cell5).
class PictureSet {
  public:
    static constexpr std::size_t Size = 6;
    explicit PictureSet(QString pattern) : pattern_(std::move(pattern)) {}

    // Picture k, decoded now when it was not yet.
    const QPixmap& operator[](std::size_t k) const;
    // Decodes each picture that is not decoded yet.
    void DecodeAll() const;

  private:
    QString pattern_;
    mutable std::array<QPixmap, Size> pictures_;
    mutable std::array<bool, Size> decoded_{};
};

} // namespace zobrak
