// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniFile.h"

#include "platform/errors/DeskError.h"

namespace {

// Holds a configuration file as a list of lines, so that one value can be read or changed while
// the text of the other lines stays as it was. Reading and writing both begin with load(), which
// reads the file once per object, and both locate their line with find(). A write changes m_lines
// first; save() then joins them again, with the byte-order mark and line ending that load() noted,
// and hands the result to PlainFile.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArray trimmed(QByteArray text) {
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text.at(b))) {
        ++b;
    }
    while (e > b && isBlank(text.at(e - 1))) {
        --e;
    }
    return text.mid(b, e - b);
}

// True for a section header line ("[name]"), with the name.
bool isSectionHeader(const QByteArray& line, QString& name) {
    const QByteArray t = trimmed(line);
    const qsizetype close = t.indexOf(']');
    if (!t.startsWith('[') || close < 0) {
        return false;
    }
    // Text after the bracket is ignored: "[ queue ] x" is the section "queue".
    name = QString::fromUtf8(trimmed(t.mid(1, close - 1)));
    return true;
}

}  // namespace

IniFile::IniFile(const QString& path) : m_path(path) {}

void IniFile::load() {
    if (m_loaded) {
        return;
    }
    // Set before the read, so that a missing or refused file is not tried again; the outcome stays
    // in m_file for refusal() and writeString().
    m_loaded = true;
    m_file = PlainFile::read(m_path);
    if (m_file.state != PlainFile::Contents::State::Read) {
        return;
    }
    QByteArray data = m_file.data;
    // From here the content lives in m_lines. The rest of m_file is still needed: save() passes
    // its mode and group on to PlainFile::replace.
    m_file.data.clear();
    if (data.startsWith("\xEF\xBB\xBF")) {
        m_bom = true;
        data.remove(0, 3);
    }
    const qsizetype firstLf = data.indexOf('\n');
    // The first line ending decides for the whole file. A newline at index 0 has no character
    // before it to look at.
    if (firstLf >= 0) {
        m_eol = firstLf > 0 && data.at(firstLf - 1) == '\r' ? "\r\n" : "\n";
    }
    m_endsWithEol = data.isEmpty() || data.endsWith('\n');
    QList<QByteArray> raw = data.split('\n');
    // "a=1\n" splits into "a=1" and an empty piece that is no line of the file. Empty data splits
    // into one empty piece, so dropping it leaves no lines.
    if (m_endsWithEol) {
        raw.removeLast();
    }
    for (QByteArray& text : raw) {
        if (text.endsWith('\r')) {
            text.chop(1);
        }
        Line line{text, false, {}, {}};
        line.isSection = isSectionHeader(text, line.name);
        const qsizetype eq = text.indexOf('=');
        // A line without '=' keeps an empty name. One such as ";port=1" is named ";port" and so
        // does not answer a lookup of "port".
        if (!line.isSection && eq >= 0) {
            line.name = QString::fromUtf8(trimmed(text.left(eq)));
            line.value = QString::fromUtf8(trimmed(text.mid(eq + 1)));
        }
        m_lines.append(line);
    }
}

IniFile::Section IniFile::find(const QString& section, const QString& key) const {
    Section found;
    bool inside = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines.at(i);
        if (line.isSection) {
            if (found.header >= 0) {
                break;  // the first section of that name is the one used
            }
            inside = line.name.compare(section, Qt::CaseInsensitive) == 0;
            if (inside) {
                found.header = i;
                found.lastContent = i;
            }
            continue;
        }
        if (!inside) {
            continue;
        }
        // Blank lines at the end of a section are not counted, so that a new key lands above them:
        // with the header at 0, a key at 1 and a blank at 2, lastContent is 1 and the key is
        // inserted at 2.
        if (!trimmed(line.text).isEmpty()) {
            found.lastContent = i;
        }
        // Of duplicate keys the first one counts. The test for an empty name keeps lines without
        // '=' from matching an empty key.
        if (found.keyLine < 0 && !line.name.isEmpty() &&
            line.name.compare(key, Qt::CaseInsensitive) == 0) {
            found.keyLine = i;
        }
    }
    return found;
}

QString IniFile::readString(const QString& section, const QString& key) {
    load();
    const Section s = find(section, key);
    if (s.keyLine < 0) {
        return {};
    }
    return m_lines.at(s.keyLine).value.left(kMaxValueLength);
}

QString IniFile::refusal() {
    load();
    return m_file.state == PlainFile::Contents::State::Refused ? m_file.reason : QString();
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    load();
    if (m_file.state == PlainFile::Contents::State::Refused) {
        // What could not be read is not replaced: its lines would be lost.
        throw DeskError(QStringLiteral("Unable to write to %1: %2").arg(m_path, m_file.reason));
    }
    const Section s = find(section, key);
    const QByteArray keyText = key.toUtf8();
    const QByteArray valueText = value.toUtf8();
    if (s.keyLine >= 0) {
        Line& line = m_lines[s.keyLine];
        const QByteArray original = line.text;
        // Keep the key as the file spells it, and anything before it.
        const qsizetype eq = original.indexOf('=');
        // Blanks after the '=' go with the old value: "Port = 80" set to 90 becomes "Port =90".
        line.text = original.left(eq + 1) + valueText;
        line.value = value;
    } else if (s.header >= 0) {
        m_lines.insert(s.lastContent + 1, Line{keyText + '=' + valueText, false, key, value});
    } else {
        // A new section is set off by one blank line, unless the file is empty or already ends
        // with one.
        if (!m_lines.isEmpty() && !trimmed(m_lines.last().text).isEmpty()) {
            m_lines.append(Line{});
        }
        m_lines.append(Line{'[' + section.toUtf8() + ']', true, section, {}});
        m_lines.append(Line{keyText + '=' + valueText, false, key, value});
    }
    m_endsWithEol = true;
    save();
}

void IniFile::save() {
    QByteArray data;
    if (m_bom) {
        data += "\xEF\xBB\xBF";
    }
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        data += m_lines.at(i).text;
        if (i + 1 < m_lines.size() || m_endsWithEol) {
            data += m_eol;
        }
    }
    if (data.size() > PlainFile::kMaxSize) {
        // The reader would refuse the file: keep the one that is there.
        throw DeskError(QStringLiteral("Unable to write to %1: it would grow past %2 bytes")
                            .arg(m_path)
                            .arg(PlainFile::kMaxSize));
    }
    // For a file that was missing, m_file still holds the defaults of Contents, so the new file
    // gets kNewFileMode and no group is set.
    PlainFile::replace(m_path, data, m_file);
}
