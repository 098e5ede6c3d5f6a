// The toast's stored icons: well-formed 30 x 30 RGBA PNG files of the described look.
#include "ui/ToastIcons.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks the icons' base64 text on two levels: as PNG bytes and as decoded pixels. Bytes decodes
// the text; one test then splits the result with Chunks, whose checksums come from Crc32, and
// inspects the header fields. The pixel tests go through Picture instead and compare single pixels
// using Near, with the expected colour and size of each disc taken from the Icons table. The tests
// share only constant data, so they can run in any order.
struct Icon
{
    const char *name;
    const char *text;
    QColor disc;
    // In pixels of the 30 x 30 picture.
    double diameter;
};

const Icon Icons[] = {
    { "success", ToastIcons::Success, QColor(58, 210, 69), 24 },
    { "info", ToastIcons::Info, QColor(33, 150, 243), 26 },
    { "error", ToastIcons::Error, QColor(244, 67, 54), 26 },
};

QByteArray Bytes(const char *text)
{
    // The default decoding skips characters outside the base64 alphabet, so blanks inside the text
    // do no harm.
    return QByteArray::fromBase64(QByteArray(text).trimmed());
}

QImage Picture(const char *text)
{
    QImage image;
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. After a failed load
    // the caller goes on with a null image.
    EXPECT_TRUE(image.loadFromData(Bytes(text), "PNG"));
    // One format with alpha not multiplied into the colours, so pixelColor compares directly with
    // the table.
    return image.convertToFormat(QImage::Format_ARGB32);
}

quint32 Crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char c : data) {
        // Without the cast, a byte from 0x80 up could be sign-extended where char is signed and
        // flip the upper 24 bits too.
        crc ^= static_cast<quint8>(c);
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the constant is
        // applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

struct Chunk
{
    QByteArray type;
    QByteArray data;
    bool crcOk;
};

QList<Chunk> Chunks(const QByteArray &png)
{
    QList<Chunk> chunks;
    // The chunks begin after the 8-byte signature, which the caller checks.
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        Chunk c { png.mid(at + 4, 4), png.mid(at + 8, length), false };
        const quint32 crc = qFromBigEndian<quint32>(png.constData() + at + 8 + length);
        // The checksum covers the type and the data but not the length field.
        c.crcOk = crc == Crc32(c.type + c.data);
        chunks.append(c);
        // 12 is the length, type and checksum fields at 4 bytes each. With 13 data bytes the first
        // chunk runs from 8 to 33, where the next begins.
        at += 12 + length;
    }
    return chunks;
}

// Compares channel by channel and ignores alpha, so callers that care about transparency test it
// themselves.
bool Near(QColor a, QColor b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(ToastIcons, AreRgbaPngFilesWithWhiteBackgroundChunk)
{
    for (const Icon &icon : Icons) {
        SCOPED_TRACE(icon.name);
        const QByteArray png = Bytes(icon.text);
        ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        const QList<Chunk> chunks = Chunks(png);
        QStringList types;
        for (const Chunk &c : chunks) {
            types << QString::fromLatin1(c.type);
            EXPECT_TRUE(c.crcOk) << c.type.constData();
        }
        EXPECT_EQ(types.join(' '), "IHDR bKGD IDAT IEND");
        // Fatal, because the chunks are read by index below.
        ASSERT_EQ(chunks.size(), 4);
        const QByteArray ihdr = chunks[0].data;
        ASSERT_EQ(ihdr.size(), 13);
        EXPECT_EQ(qFromBigEndian<quint32>(ihdr.constData()), 30u);
        EXPECT_EQ(qFromBigEndian<quint32>(ihdr.constData() + 4), 30u);
        EXPECT_EQ(ihdr[8], 8) << "bits per channel";
        EXPECT_EQ(ihdr[9], 6) << "colour type: red, green, blue, alpha";
        EXPECT_EQ(ihdr[12], 0) << "not interlaced";
        // The size is given because the literal starts with a zero byte and would otherwise be
        // taken as empty. Each colour is a 16-bit big-endian sample, 0x00ff being 255.
        EXPECT_EQ(chunks[1].data, QByteArray("\x00\xff\x00\xff\x00\xff", 6)) << "white";
        EXPECT_TRUE(chunks[3].data.isEmpty());
        EXPECT_LT(png.size(), 1024);
    }
}

TEST(ToastIcons, StoredTextHasBlanksTheDecoderSkips)
{
    for (const Icon &icon : Icons) {
        const QByteArray text(icon.text);
        EXPECT_TRUE(text.endsWith("   ")) << icon.name;
        EXPECT_TRUE(text.trimmed().contains(' ')) << icon.name;
        QByteArray solid = text;
        solid.replace(" ", "");
        // The strict decoding accepts no foreign characters, so equal results show that blanks are
        // all the lenient one had to skip.
        EXPECT_EQ(Bytes(icon.text),
                  QByteArray::fromBase64(solid, QByteArray::AbortOnBase64DecodingErrors))
            << icon.name;
    }
}

TEST(ToastIcons, AreAntiAliasedDiscsOnATransparentGround)
{
    for (const Icon &icon : Icons) {
        SCOPED_TRACE(icon.name);
        const QImage picture = Picture(icon.text);
        ASSERT_EQ(picture.size(), QSize(30, 30));
        const double radius = icon.diameter / 2;
        int partial = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                const int alpha = picture.pixelColor(x, y).alpha();
                // Measured from the pixel's centre to the picture's centre at (15, 15): pixel (14,
                // 14) lies about 0.71 away.
                const double r = std::hypot(x + 0.5 - 15, y + 0.5 - 15);
                if (r > radius + 1)
                    EXPECT_EQ(alpha, 0) << x << "," << y;
                if (alpha > 0 && alpha < 255)
                    ++partial;
            }
        EXPECT_GT(partial, 20) << "an anti-aliased edge";
        // Across the middle row, from the disc's left edge to its right one, the edge pixels
        // counted by their coverage (the sign inside may be cut out).
        int left = 0, right = 29;
        // The bounds stop both scans on an empty row at 30 and -1, so the assertion below fails
        // before a pixel outside the picture is read.
        while (left < 30 && picture.pixelColor(left, 14).alpha() == 0)
            ++left;
        while (right >= 0 && picture.pixelColor(right, 14).alpha() == 0)
            --right;
        ASSERT_LT(left, right);
        // An edge pixel counts only by its alpha. With opaque edges at 2 and 27 the width is 26;
        // with both at half alpha it is 25.
        const double across = (right - left + 1) - (1 - picture.pixelColor(left, 14).alphaF())
            - (1 - picture.pixelColor(right, 14).alphaF());
        EXPECT_NEAR(across, icon.diameter, 1.0);
        // About 10.5 from the centre, so inside even the smaller disc of radius 12.
        const QColor top = picture.pixelColor(15, 4);
        EXPECT_EQ(top.alpha(), 255);
        EXPECT_TRUE(Near(top, icon.disc)) << qPrintable(top.name());
    }
}

TEST(ToastIcons, SuccessHasACheckMarkCutOutOfTheDisc)
{
    const QImage picture = Picture(ToastIcons::Success);
    // Only fully transparent pixels within 10 of the centre count, which keeps the ground outside
    // the disc of radius 12 out of the sum.
    int holes = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (std::hypot(x + 0.5 - 15, y + 0.5 - 15) < 10
                && picture.pixelColor(x, y).alpha() == 0)
                ++holes;
    EXPECT_GE(holes, 15);
    // The short arm on the lower left, the long one up to the right.
    EXPECT_EQ(picture.pixelColor(11, 17).alpha(), 0);
    EXPECT_EQ(picture.pixelColor(18, 14).alpha(), 0);
    // Nothing white anywhere: the white comes from what lies behind.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            EXPECT_FALSE(Near(picture.pixelColor(x, y), Qt::white, 40)
                         && picture.pixelColor(x, y).alpha() > 0);
}

TEST(ToastIcons, InfoShowsAWhiteDotAboveAStem)
{
    const QImage picture = Picture(ToastIcons::Info);
    const QColor blue(33, 150, 243);
    EXPECT_TRUE(Near(picture.pixelColor(14, 9), Qt::white)) << "dot";
    EXPECT_TRUE(Near(picture.pixelColor(14, 11), blue)) << "gap";
    for (int y = 13; y <= 21; ++y)
        EXPECT_TRUE(Near(picture.pixelColor(14, y), Qt::white)) << "stem " << y;
    EXPECT_TRUE(Near(picture.pixelColor(10, 17), blue));
    EXPECT_TRUE(Near(picture.pixelColor(14, 24), blue)) << "below the stem";
}

TEST(ToastIcons, ErrorShowsAWhiteDiagonalCross)
{
    const QImage picture = Picture(ToastIcons::Error);
    const QColor red(244, 67, 54);
    // The points lie on both diagonals: x equals y on one, x + y is 29 on the other.
    for (const QPoint p : { QPoint(14, 14), QPoint(15, 15), QPoint(11, 11), QPoint(18, 18),
                            QPoint(18, 11), QPoint(11, 18) })
        EXPECT_TRUE(Near(picture.pixelColor(p), Qt::white)) << p.x() << "," << p.y();
    // Points between the arms, one on each side of the centre, so a filled white patch would fail.
    for (const QPoint p : { QPoint(15, 10), QPoint(10, 15), QPoint(19, 15), QPoint(15, 19) })
        EXPECT_TRUE(Near(picture.pixelColor(p), red)) << p.x() << "," << p.y();
}
