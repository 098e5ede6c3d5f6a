// The exit status and message of an option command.
#include "core/OptionCommandResult.h"

#include <QStringList>

namespace {

constexpr int NotApplied = 1;
constexpr int BadValue = 2;

// Each reason becomes a line of its own with the program's name in front.
OptionCommandResult fail(int exitCode, const QStringList &reasons)
{
    OptionCommandResult result;
    result.ExitCode = exitCode;
    for (const QString &reason : reasons)
        result.Output += QStringLiteral("Quillmoor: %1\n").arg(reason);
    return result;
}

} // namespace

OptionCommandResult DecideOptionCommandResult(bool busReached,
                                              const std::vector<CopyAnswer> &answers)
{
    // Tested first, because without a bus the answers may be empty and would then read as no
    // running copy.
    if (!busReached)
        return fail(NotApplied,
                    { QStringLiteral(
                        "セッションバスに接続できないため、起動中の Quillmoor に届きません。") });

    QStringList refusals;
    QStringList failures;
    bool applied = false;
    for (const CopyAnswer &answer : answers) {
        switch (answer.What) {
        case CopyAnswer::Applied:
            applied = true;
            break;
        case CopyAnswer::InvalidValue:
            // Several copies can give the same reason; it is reported once.
            if (!refusals.contains(answer.Text))
                refusals << answer.Text;
            break;
        case CopyAnswer::Unavailable: {
            const QString text = QStringLiteral("設定できませんでした: %1").arg(answer.Text);
            if (!failures.contains(text))
                failures << text;
            break;
        }
        case CopyAnswer::Silent: {
            const QString text
                = QStringLiteral("起動中の Quillmoor が応答しませんでした: %1").arg(answer.Text);
            if (!failures.contains(text))
                failures << text;
            break;
        }
        // A copy that has gone counts neither as success nor as failure. If all are gone, applied
        // stays false and the result is that no copy is running.
        case CopyAnswer::Gone:
            break;
        }
    }
    // The worst outcome decides: one Applied and one Silent give status 1, and a further
    // InvalidValue makes it 2, with only the refusals printed.
    if (!refusals.isEmpty())
        return fail(BadValue, refusals);
    if (!failures.isEmpty())
        return fail(NotApplied, failures);
    if (!applied)
        return fail(NotApplied, { QStringLiteral("起動中の Quillmoor がありません。") });
    return {};
}
