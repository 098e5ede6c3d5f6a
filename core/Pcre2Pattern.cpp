#include "core/Pcre2Pattern.h"

#include "core/Exception.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>

namespace {

// Case-sensitive and unanchored are PCRE2's defaults; no PCRE2_UCP keeps \w and friends ASCII.
constexpr uint32_t CompileOptions = PCRE2_UTF;

struct MatchDataDeleter
{
    void operator()(pcre2_match_data *data) const { pcre2_match_data_free(data); }
};

struct CompileContextDeleter
{
    void operator()(pcre2_compile_context *context) const { pcre2_compile_context_free(context); }
};

QString ErrorText(int code)
{
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, sizeof buffer / sizeof buffer[0]);
    return length < 0 ? QString::number(code)
                      : QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), length);
}

} // namespace

Pcre2Pattern::Pcre2Pattern(const QString &pattern)
{
    std::unique_ptr<pcre2_compile_context, CompileContextDeleter> context(
        pcre2_compile_context_create(nullptr));
    if (!context)
        throw Exception(QStringLiteral("Out of memory compiling a pattern"));
    // NEWLINE_ANY: "." stops at LF, VT, FF, CR, NEL, LS and PS alike.
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANY);

    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), pattern.size(),
                          CompileOptions, &error, &errorOffset, context.get());
    if (!code_)
        throw Exception(QStringLiteral("Pattern %1 does not compile at %2: %3")
                            .arg(pattern)
                            .arg(errorOffset)
                            .arg(ErrorText(error)));
    // Without the JIT the interpreter still gives the same answers, only slower.
    jit_ = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0;
}

Pcre2Pattern::~Pcre2Pattern()
{
    pcre2_code_free(code_);
}

Pcre2Pattern::Match Pcre2Pattern::Search(QStringView subject) const
{
    // Checked here once, so the matcher need not check again; PCRE2 would refuse the same text.
    if (!subject.isValidUtf16())
        return {};

    std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
        pcre2_match_data_create_from_pattern(code_, nullptr));
    if (!data)
        return {};
    // An empty QStringView may carry a null pointer; PCRE2 wants a real one even for length 0.
    static const char16_t empty = 0;
    const char16_t *text = subject.isEmpty() ? &empty : subject.utf16();
    const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text), subject.size(), 0,
                               PCRE2_NOTEMPTY | PCRE2_NO_UTF_CHECK, data.get(), nullptr);
    if (rc < 0)
        return {};

    Match match;
    match.Found = true;
    const PCRE2_SIZE *offsets = pcre2_get_ovector_pointer(data.get());
    if (pcre2_get_ovector_count(data.get()) > 1 && rc > 1 && offsets[2] != PCRE2_UNSET)
        match.Group1 = subject.sliced(offsets[2], offsets[3] - offsets[2]).toString();
    return match;
}
