// SPDX-License-Identifier: GPL-3.0-or-later
#include "VirtualScreen.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>
#include <QtTest>

namespace {

// The header of an X window dump (XWDFileHeader): 25 big-endian 32-bit fields.
enum XwdField {
    // These are field indexes, not byte offsets: field i starts at byte 4 * i of the dump, so the
    // width is read from bytes 16 to 19.
    kXwdHeaderSize = 0,
    kXwdWidth = 4,
    kXwdHeight = 5,
    kXwdByteOrder = 7,
    kXwdBitsPerPixel = 11,
    kXwdBytesPerLine = 12,
    kXwdRedMask = 14,
    kXwdGreenMask = 15,
    kXwdBlueMask = 16,
    kXwdColours = 19,
    kXwdFieldCount = 25,
};
// Bytes taken by each colour map entry. The map lies between the header and the pixels, so grab()
// has to step over it: after a 160-byte header and 256 entries the pixels start at 160 + 3072 =
// 3232.
constexpr int kXwdColourSize = 12;

// Counts the zero bits below the mask's lowest set bit: 0xFF0000 gives 16, 0x00FF00 gives 8. A
// zero mask has no set bit to stop at, so it is tested first and gives 0.
int shiftOf(quint32 mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1U) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

VirtualScreen::VirtualScreen(const QList<QSize>& screens) : m_screens(screens) {
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // -displayfd picks the first free display and writes its number to fd 3. -noreset: by
    // default the server starts over whenever its last client leaves, as between one program
    // stopping and the next one of a test starting, or after each xdotool call, and a program
    // connecting meanwhile is refused.
    const QString displayFile = m_dir.filePath(QStringLiteral("display"));
    QString sizes;
    // The index becomes the X screen number that grab() and click() take later; one screen of
    // 1024x768 adds " -screen 0 1024x768x24".
    for (int i = 0; i < screens.size(); ++i) {
        sizes += QStringLiteral(" -screen %1 %2x%3x24")
                     .arg(i)
                     .arg(screens[i].width())
                     .arg(screens[i].height());
    }
    m_server.setProgram(QStringLiteral("sh"));
    // The shell is needed for the redirections. "exec" then replaces it, so m_server is Xvfb
    // itself and terminate() reaches the server. The folder comes in as $1, so the shell does not
    // split or interpret its path; the "sh" before it fills $0.
    m_server.setArguments(
        {QStringLiteral("-c"),
         QStringLiteral("exec Xvfb -displayfd 3 -nolisten tcp -noreset -br%1 -fbdir \"$1\" "
                        "3>\"$1/display\" 2>\"$1/xvfb.log\"")
             .arg(sizes),
         QStringLiteral("sh"), m_dir.path()});
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start();
    if (!m_server.waitForStarted()) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        return;
    }
    // The loop also ends when the server exits, so a failed start is reported at once and not
    // after the full 15 seconds.
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && m_server.state() == QProcess::Running) {
        QFile f(displayFile);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray number = f.readAll();
            // The shell creates the file empty before the server has a number to write. Only the
            // newline shows that the number is complete: a read that caught "1" of "12\n" would
            // lead to the wrong display.
            if (number.endsWith('\n')) {
                m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
                return;
            }
        }
        QThread::msleep(50);
    }
    // What the server said stays in its log, not on the test's output: Xvfb of several
    // screens may complain as it is stopped.
    QFile log(m_dir.filePath(QStringLiteral("xvfb.log")));
    // Reached on timeout and on early exit alike. m_display is still empty, which is what makes
    // started() false.
    m_error = QStringLiteral("Xvfb did not report a display (is the xvfb package installed?)");
    if (log.open(QIODevice::ReadOnly)) {
        m_error += QLatin1Char('\n') + QString::fromLocal8Bit(log.readAll());
    }
}

VirtualScreen::~VirtualScreen() {
    // The server must be gone before the members are destroyed, as it keeps its framebuffer files
    // in m_dir. It gets 5 seconds to leave by itself, then it is killed.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
}

// Decodes the dump file into an RGB32 image. A missing, short or unsupported dump gives a null
// image, which callers have to check for.
QImage VirtualScreen::grab(int screen) const {
    QFile f(m_dir.filePath(QStringLiteral("Xvfb_screen") + QString::number(screen)));
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray dump = f.readAll();
    if (dump.size() < kXwdFieldCount * 4) {
        return {};
    }
    const auto field = [&](int i) { return qFromBigEndian<quint32>(dump.constData() + 4 * i); };
    const quint32 width = field(kXwdWidth);
    const quint32 height = field(kXwdHeight);
    const quint32 stride = field(kXwdBytesPerLine);
    const qsizetype pixels =
        static_cast<qsizetype>(field(kXwdHeaderSize) + field(kXwdColours) * kXwdColourSize);
    // The loops below read four bytes per pixel, so other depths are refused, as is a file shorter
    // than its header announces.
    if (field(kXwdBitsPerPixel) != 32 || pixels + qsizetype(stride) * height > dump.size()) {
        return {};
    }
    // This concerns the pixels only; the header fields are big-endian either way.
    const bool msbFirst = field(kXwdByteOrder) != 0;
    const quint32 masks[3] = {field(kXwdRedMask), field(kXwdGreenMask), field(kXwdBlueMask)};
    int shifts[3];
    for (int c = 0; c < 3; ++c) {
        shifts[c] = shiftOf(masks[c]);
    }
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        // Rows are the stride apart, which may be more than 4 * width when lines are padded.
        const char* line = dump.constData() + pixels + qsizetype(stride) * y;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x) {
            const quint32 v = msbFirst ? qFromBigEndian<quint32>(line + 4 * x)
                                       : qFromLittleEndian<quint32>(line + 4 * x);
            int rgb[3];
            for (int c = 0; c < 3; ++c) {
                // With the mask 0x00FF00 and its shift of 8, the pixel 0x123456 gives 0x34 for
                // green.
                rgb[c] = int((v & masks[c]) >> shifts[c]);
            }
            out[x] = qRgb(rgb[0], rgb[1], rgb[2]);
        }
    }
    return image;
}

// Blocks until xdotool has ended. A tool that cannot start or takes over 10 seconds gives an empty
// string; its exit code is not looked at.
QString VirtualScreen::xdotool(const QStringList& args) const {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QRect VirtualScreen::windowGeometry(const QString& title) const {
    // The search takes a regular expression, so the title is escaped and anchored; otherwise a
    // window whose title merely contains it would match too.
    const QString ids = xdotool(
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
         QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
    // One id comes per line; when several windows match, the first is used.
    const QString id = ids.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (id.isEmpty()) {
        return {};
    }
    const QString shell =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id});
    QMap<QString, int> values;
    // Lines read like "WIDTH=598". A key that is absent counts as 0 below, so a window that closes
    // between the two calls gives an empty rectangle.
    for (const QString& line : shell.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        values.insert(line.section(QLatin1Char('='), 0, 0),
                      line.section(QLatin1Char('='), 1).toInt());
    }
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

void VirtualScreen::click(QPoint at, int screen) const {
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--screen"), QString::number(screen),
             QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
}

void VirtualScreen::type(const QString& text) const {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

void VirtualScreen::key(const QString& keysym) const {
    xdotool({QStringLiteral("key"), keysym});
}

void VirtualScreen::parkPointer() const {
    // The last pixel is one less than the size: 1023, 767 on a screen of 1024x768.
    const QSize size = m_screens.value(0);
    xdotool({QStringLiteral("mousemove"), QString::number(size.width() - 1),
             QString::number(size.height() - 1)});
}
