// The compiled-in pictures: each decodes to the very pixels it was drawn with, and each is kept
// in the form that decodes fast (pixels stored, neither the PNG nor the resource compressed).
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QResource>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct Expected {
    const char* name;
    int width, height;
    bool alpha;
    const char* sha256; // of the pixel rows as RGB (RGBA with alpha), top to bottom
};

// Digests taken from the pictures as first drawn. A picture meant to change gets its new
// digest here, with the reason in the commit.
const Expected Pictures[] = {
    {"about_cast", 100, 524, false,
     "3da1454a36a3a3045f43f059a84c5fe8367d1a44d85257bad484101ecbd6d1f3"},
    {"about_group", 317, 314, false,
     "d02769a275a79668a664519540a337d585e419b045b32428a71271cbeee46410"},
    {"about_icon16", 16, 16, true,
     "c88983048da1d27e8730b19e5799f8657152a8f6ab06fb3e1a6f04e03c451fe0"},
    {"about_icon32", 32, 32, true,
     "12c192769b9bfc64e957d28c67eefc17d640ad6fcccbe06461b0c87c9a1b4985"},
    {"about_icon48", 48, 48, true,
     "0d44a23822f25dada9bb587c2528c6e45e6d03418ee0da562285ea75bbdacda7"},
    {"about_portrait", 88, 134, false,
     "de4e64e51ed2fbc1a56c3f3eda7bdfd765478806cd91ecdf2fb56698f16a663f"},
    {"about_tile", 100, 100, false,
     "a6d8f69d15a2fc84cf76cf69a92b442881f20c115a1f7a5fd2b77ddcba94254d"},
    {"button0_highlight", 138, 53, false,
     "f27d8e8ab3b93e75265c6344a63ebfc88a000a47ef281edcf625ef8d5cea5f16"},
    {"button0_normal", 138, 53, false,
     "6f44a901a5cb2df262c773a707100a9578f48473c36532a36df0a1a770d6c1bf"},
    {"button0_pressed", 138, 53, false,
     "5533ec8a1241dc762b979d12b1d030f610771e8d9e2b27010db362c02127082d"},
    {"button1_highlight", 138, 53, false,
     "0b6c79a65e38c0a35db9263b7a16dbe0a01426dd9d3f9b197c01fe7def033dd4"},
    {"button1_normal", 138, 53, false,
     "17aa10b4bdaebdbf89cbb0c0d95d5f8c191896bb482c491940d17c8710e887cb"},
    {"button1_pressed", 138, 53, false,
     "ff266130220f1fec796e6932df8c8c661e21c7309229354e169d80cf9de7b7a6"},
    {"button2_highlight", 138, 53, false,
     "1b49117764d5ddbfeab3b374a88a6513bb973e5b14022e2ccec47726a189c9c9"},
    {"button2_normal", 138, 53, false,
     "b99334a3c20154e70e8d3534b368928307fa575685a960b9f23be8dfc7f9311a"},
    {"button2_pressed", 138, 53, false,
     "bc1989285b5e43d4b0b82da78891f662b1049d517de21cb733bff835c6e6dc32"},
    {"button3_highlight", 138, 53, false,
     "5dce208045a5b6b12f83d2647e8e379a930aab2c36204d336fdc18489fac15de"},
    {"button3_normal", 138, 53, false,
     "dbf6b2961851f491ff49c11b98418319ecf5cd0b66fb71caffc22b5b3de5f0f2"},
    {"button3_pressed", 138, 53, false,
     "bf36795d54f252ded1599137ce338902cefff5389baf6d77aa30c8fb9a539789"},
    {"button4_highlight", 138, 53, false,
     "98b602f3112df6498de7b0b2d67d4eb94e88597072e84ce30ed7e14f7c807e6b"},
    {"button4_normal", 138, 53, false,
     "2c123a0e04e43b9f459e89018ca603b58c96f9a94d0dbf17da0d3fb2d8c3be94"},
    {"button4_pressed", 138, 53, false,
     "585c8f349101b289df12dc1695a119a979a5d324e40d937163a1151682094235"},
    {"button5_highlight", 86, 39, false,
     "d2ccc1231b4404e6aa4c651be395e77dea0e63cd919f4799d1d07ecb909eda6e"},
    {"button5_normal", 86, 39, false,
     "3558709fcc3ee9a1986075e6e63a576e9d4f902a0ce60b73504c96a8e3b3f486"},
    {"button5_pressed", 86, 39, false,
     "581112c465e963a06d38e079532eacb4250a2b7175d7a61da115d82dff5a2837"},
    {"cell0", 40, 40, false, "81b77ab3c8f8fa3360816f04c18cd2e38322983fc0ddacb00e8b1cc97c562707"},
    {"cell1", 40, 40, false, "b8e36b1be4f6589d65630659b236378b4dda20188332bc418dc605bd641650ed"},
    {"cell2", 40, 40, false, "2f9289a6ad688d30e2769ea17d750c7911fed5e626b94f6ff17dbbdb3503db2b"},
    {"cell3", 40, 40, false, "05b90e9edc98d2ad528128b60cda06a3eb5eeb1c6d628d19cd4b75b9db4a3c6b"},
    {"cell4", 40, 40, false, "2f34943821d55296db2b9eb0af1a3e630ad3761ed3cd3ed870ed314e5a8d192f"},
    {"cell5", 40, 40, false, "0d832f9c6310fb47e030b22d015248633dd9ab02ab2fe651c6f514528b71f565"},
    {"checkmark", 32, 32, true, "a458e3ff52e88d4cfa85a792d5df13bf304c0e289ebcd89db64fda36387c029c"},
    {"checkmark16", 16, 16, true,
     "458091032324fcf66c317a2c62e82c1c02a777f03bff7b22b527eb397777c3a7"},
    {"icon16", 16, 16, true, "174226c025dc82f620a1e66ef4dd4bca0b9df0f6259e375c712000e995530f30"},
    {"icon32", 32, 32, true, "221eeedfbe2d4f11c4c839f73bee7715222cf3867cb209886cf1000526e09c21"},
    {"main_background", 565, 521, false,
     "1797d0ad471f7a1bd68ff7bc5721827764edd0648445244c7eb742f8b41865c0"},
    {"options_background", 300, 250, false,
     "5e805c8197aac420f06c7f1a1a8d18713bcb0fcffc2e475396217905cba3691a"},
    {"out_icon", 32, 32, true, "1a0c47de5865e96ef9b4b5de81270fda681ba757c561d5f38109f94723769fb0"},
    {"topten_background", 332, 366, false,
     "6a97e379fa8909d77e205f479a2495f8aae65141ca3a9cc66e28e094a4322850"},
    {"win", 377, 298, false, "b6cbdcbd12f9a3bce0d10392efa0f50e9605e7f63abdbf4d4c1b35c49684ddb7"},
    {"win_hot", 377, 298, false,
     "7a0397811d6c5e48d96b0257a98bd4e78c5fe691368e2815bfa334884366faf9"},
};

QByteArray PixelDigest(const QImage& image, bool alpha) {
    const QImage rows =
        image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const int rowBytes = rows.width() * (alpha ? 4 : 3);
    for (int y = 0; y < rows.height(); ++y) {
        hash.addData(
            QByteArrayView(reinterpret_cast<const char*>(rows.constScanLine(y)), rowBytes));
    }
    return hash.result().toHex();
}

QString PathOf(const char* name) {
    return QStringLiteral(":/pictures/%1.png").arg(QLatin1String(name));
}

TEST(Pictures, EachDecodesToThePixelsItWasDrawnWith) {
    for (const Expected& e : Pictures) {
        const QImage image(PathOf(e.name));
        ASSERT_FALSE(image.isNull()) << e.name;
        EXPECT_EQ(image.size(), QSize(e.width, e.height)) << e.name;
        EXPECT_EQ(image.hasAlphaChannel(), e.alpha) << e.name;
        EXPECT_EQ(PixelDigest(image, e.alpha).toStdString(), e.sha256)
            << "    {\"" << e.name << "\", " << image.width() << ", " << image.height() << ", "
            << (image.hasAlphaChannel() ? "true" : "false") << ", \""
            << PixelDigest(image, image.hasAlphaChannel()).toStdString() << "\"},";
    }
}

TEST(Pictures, EveryPictureIsChecked) {
    QStringList checked;
    for (const Expected& e : Pictures) {
        checked << QStringLiteral("%1.png").arg(QLatin1String(e.name));
    }
    QStringList present = QDir(QStringLiteral(":/pictures")).entryList(QDir::Files);
    checked.sort();
    present.sort();
    EXPECT_EQ(present.join(u' ').toStdString(), checked.join(u' ').toStdString());
}

TEST(Pictures, AreStoredUncompressed) {
    for (const Expected& e : Pictures) {
        const QResource resource(PathOf(e.name));
        ASSERT_TRUE(resource.isValid()) << e.name;
        EXPECT_EQ(resource.compressionAlgorithm(), QResource::NoCompression) << e.name;
        // Stored pixels take at least their raw size; compressed ones take far less.
        const qint64 raw = qint64(e.width) * e.height * (e.alpha ? 4 : 3);
        EXPECT_GE(resource.size(), raw) << e.name;
    }
}

} // namespace
