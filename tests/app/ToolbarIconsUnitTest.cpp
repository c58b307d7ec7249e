#include "ToolbarIconsUnit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

const ToolbarPicture Pictures[] = {
    ToolbarPicture::NewScript,   ToolbarPicture::OpenScript,    ToolbarPicture::SaveScript,
    ToolbarPicture::PrintScript, ToolbarPicture::CommentOut,    ToolbarPicture::Parenthesise,
    ToolbarPicture::ExecuteText, ToolbarPicture::ExecuteScript, ToolbarPicture::Refresh,
    ToolbarPicture::Disconnect,  ToolbarPicture::SQLHelp,       ToolbarPicture::Help,
};

// The relative luminance of WCAG, and the contrast ratio of two colours.
double luminance(const QColor &c)
{
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A theme of one picture, document-new, in a folder of the test's own; the previous theme
// comes back at the end.
class OnePictureTheme
{
public:
    OnePictureTheme()
        : m_paths(QIcon::themeSearchPaths())
        , m_name(QIcon::themeName())
    {
        const QString base = m_folder.filePath("qbk-test-theme");
        QDir().mkpath(base + "/16x16/actions");
        QFile index(base + "/index.theme");
        if (index.open(QIODevice::WriteOnly))
            index.write("[Icon Theme]\nName=qbk-test-theme\nDirectories=16x16/actions\n\n"
                        "[16x16/actions]\nSize=16\nType=Fixed\n");
        index.close();
        QPixmap red(16, 16);
        red.fill(Qt::red);
        red.save(base + "/16x16/actions/document-new.png");
        QIcon::setThemeSearchPaths({m_folder.path()});
        QIcon::setThemeName("qbk-test-theme");
    }
    ~OnePictureTheme()
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_name);
    }
    OnePictureTheme(const OnePictureTheme &) = delete;
    OnePictureTheme &operator=(const OnePictureTheme &) = delete;

private:
    QTemporaryDir m_folder;
    QStringList m_paths;
    QString m_name;
};

TEST(ToolbarIconsTest, OurOwnPicturesReadAtTheToolbarsSize)
{
    const QColor toolbar = QApplication::palette().color(QPalette::Button);
    std::set<QByteArray> seen;
    for (const ToolbarPicture picture : Pictures) {
        SCOPED_TRACE(int(picture));
        const QImage image = DrawnToolbarIcon(picture).pixmap(16, 16).toImage().convertToFormat(
            QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(16, 16));
        int opaque = 0;
        double best = 1;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() < 200)
                    continue;
                ++opaque;
                best = std::max(best, contrast(pixel, toolbar));
            }
        }
        // Big enough to see, and something in it stands out from the toolbar as text must.
        EXPECT_GE(opaque, 16 * 16 / 5);
        EXPECT_GE(best, 4.5);
        const QByteArray bytes(reinterpret_cast<const char *>(image.constBits()),
                               image.sizeInBytes());
        EXPECT_TRUE(seen.insert(bytes).second) << "two buttons look alike";
    }
}

TEST(ToolbarIconsTest, TheThemesPictureIsTakenWhereTheThemeHasOne)
{
    const OnePictureTheme theme;
    EXPECT_EQ(ToolbarIcon(ToolbarPicture::NewScript).name(), "document-new");
    EXPECT_EQ(ToolbarIcon(ToolbarPicture::NewScript).pixmap(16, 16).toImage().pixelColor(8, 8),
              QColor(Qt::red));
    // The theme has no such picture, and no name fits this command: the drawn ones.
    for (const ToolbarPicture picture : {ToolbarPicture::OpenScript, ToolbarPicture::SQLHelp}) {
        const QIcon icon = ToolbarIcon(picture);
        EXPECT_FALSE(icon.isNull());
        EXPECT_EQ(icon.pixmap(16, 16).toImage(),
                  DrawnToolbarIcon(picture).pixmap(16, 16).toImage());
    }
}

} // namespace
