// SPDX-License-Identifier: GPL-3.0-or-later
// The least a Qt Widgets program does to put a window of the desk's size on the screen:
// the baseline of the start-up and memory benchmarks.
//
//   min_window          shows an empty 598x559 window until it is closed or killed
//   min_window --rss    once the window has been drawn and half a second has passed,
//                       prints "rss_kib N" (VmRSS of /proc/self/status) and quits
//
// Built a second time as min_window_connected (MIN_WINDOW_CONNECTS): the least a desk
// does, which makes a trial connection before its window shows. It connects once to the
// bench server (BENCH_DB_DIR) as the desks do, with TLS as BENCH_TLS_CA or BENCH_TLS say,
// closes, then shows the window; it ends with status 1 when the connection fails.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "support/ProcessStats.h"
#ifdef MIN_WINDOW_CONNECTS
#include <stdexcept>

#include "support/Client.h"
#endif

namespace {

class Window : public QWidget {
public:
    explicit Window(bool reportRss) : m_reportRss(reportRss) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (m_reportRss && !m_painted) {
            m_painted = true;
            QTimer::singleShot(500, [] {
                std::printf("rss_kib %ld\n", residentKiB());
                QApplication::quit();
            });
        }
    }

private:
    bool m_reportRss;
    bool m_painted = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window(argc > 1 && QByteArray(argv[1]) == "--rss");
    window.resize(598, 559);
#ifdef MIN_WINDOW_CONNECTS
    try {
        connectDesk(BenchServer::fromEnvironment()).close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "min_window_connected: %s\n", e.what());
        return 1;
    }
#endif
    window.show();
    return app.exec();
}
