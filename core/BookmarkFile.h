// The bookmark file: one entry per line, in the system's 8-bit character set or in the UTF
// encoding its byte-order mark names. Reads it at start, writes it back atomically at exit.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

// The text encodings a bookmark file can be in. Ansi is the system's own character set (the
// locale's; a UTF-8 locale counts as the UTF-8 code page and is written with a mark).
enum class BookmarkEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

class BookmarkFile
{
public:
    // ansiCodeset: the character set a file without a mark is in, as nl_langinfo(CODESET)
    // names it ("UTF-8", "ISO-8859-1", "EUC-JP", ...).
    explicit BookmarkFile(QString fileName, QByteArray ansiCodeset = SystemAnsiCodeset());

    const QString& FileName() const { return fileName_; }

    // The encoding found by the last successful Load; none before.
    std::optional<BookmarkEncoding> RecordedEncoding() const { return recorded_; }

    // True after a Load that found the file but could not read it.
    bool ReadFailed() const { return readFailed_; }

    // The entries of the file when a file (not a folder) of that name exists, else an empty
    // list; records the encoding. A file that exists but cannot be read raises
    // "ファイル <path> は開けません。 <system error> " and is remembered for Save.
    QStringList Load();

    // Writes the entries by the recorded encoding (Ansi when none); does nothing for an empty
    // list. The file is replaced only once the new contents are complete and on disk, so a
    // failure leaves the previous file as it was. If Load could not read the file, the file is
    // first kept beside it as "<name>.bak". Raises "ファイル "<path>" を作成できません。<system
    // error>" when the file cannot be created and "ストリームへの書き込みエラー" when writing
    // fails.
    void Save(const QStringList& entries);

    // The locale's character set (from the environment, as setlocale(LC_CTYPE, "") would
    // choose it), queried without changing the process's locale.
    static QByteArray SystemAnsiCodeset();

    // The entries held by the file's bytes and the encoding they were found in.
    static QStringList Decode(QByteArrayView bytes, QByteArrayView ansiCodeset,
                              BookmarkEncoding* found = nullptr);

    // The file's bytes for the entries: the encoding's mark, then each entry and CR LF.
    // Characters the 8-bit character set cannot hold become "?".
    static QByteArray Encode(const QStringList& entries, BookmarkEncoding encoding,
                             QByteArrayView ansiCodeset);

private:
    QString fileName_;
    QByteArray ansiCodeset_;
    std::optional<BookmarkEncoding> recorded_;
    bool readFailed_ = false;
};
