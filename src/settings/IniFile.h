// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "settings/PlainFile.h"

// One pass over the configuration file: created for a read or write pass, used, freed.
//
// Reading: section and key names match without regard to case; the value is the text after
// the first '=' with blanks at both ends removed, at most 2047 characters; a missing file,
// section or key reads as empty text. A UTF-8 byte-order mark and CRLF line endings are read
// as the file stands. A name that is not a plain file (a link, FIFO, device or folder), a
// file above PlainFile::kMaxSize or one that cannot be read reads like a missing file.
//
// Writing: a key present in its section gets its value replaced in place; otherwise it is
// added at the end of its section, the section at the end of the file, the file created.
// Every other line stays byte for byte, and the file keeps its line endings. The new file is
// written beside the old one and renamed over it, so a write never leaves a half-written
// file; it keeps the old file's mode (a new file gets PlainFile::kNewFileMode). A file that
// cannot be written, or that exists but could not be read, raises a DeskError naming it.
class IniFile {
public:
    static constexpr int kMaxValueLength = 2047;

    explicit IniFile(const QString& path);

    const QString& path() const { return m_path; }

    QString readString(const QString& section, const QString& key);
    // After a read: why the file exists but could not be read, empty when it was read or is
    // missing.
    QString refusal();
    void writeString(const QString& section, const QString& key, const QString& value);

private:
    struct Line {
        QByteArray text;  // without its line ending
        bool isSection = false;
        QString name;  // the section's name on a header line, the key's on a key line
        QString value;
    };
    struct Section {
        qsizetype header = -1;  // line index of the header, -1 when missing
        qsizetype lastContent = -1;
        qsizetype keyLine = -1;
    };

    void load();
    Section find(const QString& section, const QString& key) const;
    void save();

    QString m_path;
    bool m_loaded = false;
    PlainFile::Contents m_file;
    bool m_bom = false;
    QByteArray m_eol = "\n";
    bool m_endsWithEol = true;
    QList<Line> m_lines;
};
