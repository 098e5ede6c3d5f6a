// The linear title scan against PCRE2 running the title pattern: both must agree on whether
// there is a title and on its text, for every body.
#include "FuzzText.h"

#include "core/PageTitle.h"
#include "core/Pcre2Pattern.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Longer bodies only add repetition; the matcher's backtracking over long lines with many
    // opening tags must stay far below its match limit, where a failure would count as no match.
    if (size > 8192)
        return 0;
    static const Pcre2Pattern pattern(TitlePattern);
    const QString body = FuzzText::FromBytes(data, size);

    const std::optional<QString> scanned = ExtractPageTitle(body);
    const Pcre2Pattern::Match matched = pattern.Search(body);
    if (scanned.has_value() != matched.Found || (scanned && *scanned != matched.Group1)) {
        fprintf(stderr, "title scan %s \"%s\", pattern %s \"%s\"\n",
                scanned ? "found" : "did not find", scanned ? qPrintable(*scanned) : "",
                matched.Found ? "found" : "did not find", qPrintable(matched.Group1));
        abort();
    }
    return 0;
}
