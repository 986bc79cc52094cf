/*
 * Passes each path to the registered observer; with none set, playFile() does nothing.
 */
#include "platform/SoundOutput.h"

namespace {
SoundOutput::Observer g_observer;
}

namespace SoundOutput {

void playFile(const QString& path) {
    if (g_observer) {
        g_observer(path);
    }
}

void setObserver(Observer observer) { g_observer = std::move(observer); }

}  // namespace SoundOutput
