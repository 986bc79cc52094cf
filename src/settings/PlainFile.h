// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QString>

// The configuration file is a small plain file, and only that. A name that is a symbolic
// link, a FIFO, a device or a folder is refused, and so is a file above kMaxSize; a folder
// on the way to the file may be a link (the Debian package links config/ to /etc).
namespace PlainFile {

// A configuration holds a few hundred bytes; anything this large is not one.
constexpr qsizetype kMaxSize = 64 * 1024;

// The mode of a configuration file the desk creates: it holds the database password, so
// the owner and the group (the operators) may read and write it, nobody else.
constexpr mode_t kNewFileMode = 0660;

struct Contents {
    enum class State { Read, Missing, Refused };
    State state = State::Missing;
    QByteArray data;
    QString reason;  // why a file was refused, for an error message
    mode_t mode = kNewFileMode;
    gid_t group = static_cast<gid_t>(-1);
};

// Reads the whole file without following a link at its name and without blocking; what is
// not a plain file at the name is refused before it is opened.
Contents read(const QString& path);

// Puts data in place of the file that `before` read (or creates it when it was missing):
// written to a new file beside it and renamed over it, so that the name never holds half a
// file and a link planted at the name is replaced, never followed. The file keeps its mode
// within kNewFileMode (wider bits and special bits are dropped) and, where the writer may set
// it, its group. Throws DeskError naming the file.
void replace(const QString& path, const QByteArray& data, const Contents& before);

// Creates the file with data and the mode, whole or not at all; never overwrites anything at
// the name. Throws DeskError naming the file.
void create(const QString& path, const QByteArray& data, mode_t mode = kNewFileMode);

}  // namespace PlainFile
