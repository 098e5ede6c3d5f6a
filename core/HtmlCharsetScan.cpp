// A single forward pass over the bytes of an HTML document: tags are read with their
// attributes (quotes respected) so that a ">" or "<meta" inside a value is not taken for markup.
#include "core/HtmlCharsetScan.h"

#include "core/AsciiWhitespace.h"

#include <cstring>

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool NameIs(QByteArrayView name, QByteArrayView lowerCaseWanted)
{
    return name.compare(lowerCaseWanted, Qt::CaseInsensitive) == 0;
}

class Scanner
{
public:
    explicit Scanner(QByteArrayView text) : pos_(text.data()), end_(text.data() + text.size()) { }

    // Whether the last ReadAttribute that returned false stopped at the tag's ">".
    bool TagClosed() const { return tagClosed_; }

    // Moves just past the next "<"; false when there is none.
    bool SkipToNextMarkup()
    {
        if (pos_ >= end_)
            return false;
        const void *found = std::memchr(pos_, '<', end_ - pos_);
        if (!found)
            return Finish();
        pos_ = static_cast<const char *>(found) + 1;
        return pos_ < end_;
    }

    char Peek() const { return *pos_; }
    void Advance(qsizetype count = 1) { pos_ = qMin(pos_ + count, end_); }

    bool StartsWith(QByteArrayView text) const
    {
        return QByteArrayView(pos_, end_ - pos_).startsWith(text);
    }

    // Past the next occurrence of text; false (and at the end) when there is none.
    bool SkipPast(QByteArrayView text)
    {
        const qsizetype at = QByteArrayView(pos_, end_ - pos_).indexOf(text);
        if (at < 0)
            return Finish();
        pos_ += at + text.size();
        return true;
    }

    // A tag name: up to a space, "/" or ">".
    QByteArrayView ReadName()
    {
        const char *start = pos_;
        while (pos_ < end_ && !IsAsciiWhitespace(*pos_) && *pos_ != '/' && *pos_ != '>')
            ++pos_;
        return QByteArrayView(start, pos_ - start);
    }

    // The next attribute of the tag being read; false at the tag's ">" (which is passed) or at
    // the end of the text.
    bool ReadAttribute(QByteArrayView &name, QByteArrayView &value)
    {
        tagClosed_ = false;
        while (pos_ < end_ && (IsAsciiWhitespace(*pos_) || *pos_ == '/'))
            ++pos_;
        if (pos_ >= end_)
            return false;
        if (*pos_ == '>') {
            ++pos_;
            tagClosed_ = true;
            return false;
        }
        const char *nameStart = pos_++; // a leading "=" belongs to the name
        while (pos_ < end_ && !IsAsciiWhitespace(*pos_) && *pos_ != '/' && *pos_ != '>'
               && *pos_ != '=')
            ++pos_;
        name = QByteArrayView(nameStart, pos_ - nameStart);
        value = {};
        const char *afterName = pos_;
        while (pos_ < end_ && IsAsciiWhitespace(*pos_))
            ++pos_;
        if (pos_ >= end_ || *pos_ != '=') {
            pos_ = afterName; // an attribute without a value
            return true;
        }
        ++pos_;
        while (pos_ < end_ && IsAsciiWhitespace(*pos_))
            ++pos_;
        if (pos_ >= end_)
            return true;
        if (*pos_ == '"' || *pos_ == '\'') {
            const char quote = *pos_++;
            const void *close = std::memchr(pos_, quote, end_ - pos_);
            if (!close) {
                Finish(); // an unclosed quote swallows the rest
                return false;
            }
            value = QByteArrayView(pos_, static_cast<const char *>(close) - pos_);
            pos_ = static_cast<const char *>(close) + 1;
            return true;
        }
        const char *valueStart = pos_;
        while (pos_ < end_ && !IsAsciiWhitespace(*pos_) && *pos_ != '>')
            ++pos_;
        value = QByteArrayView(valueStart, pos_ - valueStart);
        return true;
    }

    void SkipAttributes()
    {
        QByteArrayView name, value;
        while (ReadAttribute(name, value)) { }
    }

    // Passes over the contents of a raw-text element up to and including its end tag.
    void SkipRawText(QByteArrayView lowerCaseTagName)
    {
        while (SkipToNextMarkup()) {
            if (Peek() != '/')
                continue;
            Advance();
            if (!NameIs(ReadName(), lowerCaseTagName))
                continue;
            SkipAttributes();
            return;
        }
    }

private:
    bool Finish()
    {
        pos_ = end_;
        return false;
    }

    const char *pos_;
    const char *end_;
    bool tagClosed_ = false;
};

enum class Stage { BeforeHtml, BeforeHead, InHead };

} // namespace

HtmlCharsetDeclarations ScanHtmlCharsetDeclarations(QByteArrayView document)
{
    // The declarations belong at the top of the head. Stopping at BODY or at the end of the
    // head keeps the pass short on ordinary pages; the limit bounds it on documents that never
    // open a head, so that a long body costs next to nothing beyond its decoding.
    Scanner scanner(document.first(qMin(document.size(), HtmlCharsetScanLimit)));
    HtmlCharsetDeclarations found;
    Stage stage = Stage::BeforeHtml;

    while (scanner.SkipToNextMarkup()) {
        if (scanner.StartsWith("!--")) {
            scanner.Advance(3);
            scanner.SkipPast("-->");
            continue;
        }
        const char first = scanner.Peek();
        if (first == '!' || first == '?') { // DOCTYPE, processing instruction
            scanner.SkipPast(">");
            continue;
        }
        if (first == '/') {
            scanner.Advance();
            const QByteArrayView name = scanner.ReadName();
            if (stage == Stage::InHead && NameIs(name, "head"))
                break;
            scanner.SkipAttributes();
            continue;
        }
        if (!IsAsciiLetter(first))
            continue; // a lone "<" in text

        const QByteArrayView name = scanner.ReadName();
        switch (stage) {
        case Stage::BeforeHtml:
            scanner.SkipAttributes();
            if (NameIs(name, "html"))
                stage = Stage::BeforeHead;
            break;
        case Stage::BeforeHead:
            scanner.SkipAttributes();
            if (NameIs(name, "head"))
                stage = Stage::InHead;
            else if (NameIs(name, "title") || NameIs(name, "body"))
                return found;
            break;
        case Stage::InHead:
            if (NameIs(name, "body"))
                return found;
            if (NameIs(name, "meta")) {
                QByteArrayView attribute, value, firstName, firstValue;
                std::optional<QByteArrayView> content;
                bool any = false;
                while (scanner.ReadAttribute(attribute, value)) {
                    if (!any) {
                        firstName = attribute;
                        firstValue = value;
                        any = true;
                    } else if (!content && NameIs(attribute, "content")) {
                        content = value;
                    }
                }
                if (!any || !scanner.TagClosed())
                    break; // a tag cut off by the end of the text does not count
                if (NameIs(firstName, "charset")) {
                    // Nothing outranks it: the search is over.
                    found.MetaCharset = TrimmedAsciiWhitespace(firstValue).toByteArray();
                    return found;
                }
                // Each such tag stands for a Content-Type header and replaces the one before
                // it, the server's own included: the last one in the head counts.
                if (NameIs(firstName, "http-equiv")
                    && NameIs(TrimmedAsciiWhitespace(firstValue), "content-type") && content)
                    found.ContentType = content->toByteArray();
                break;
            }
            scanner.SkipAttributes();
            for (QByteArrayView rawText : { "title", "script", "style" }) {
                if (NameIs(name, rawText)) {
                    scanner.SkipRawText(rawText);
                    break;
                }
            }
            break;
        }
    }
    return found;
}
