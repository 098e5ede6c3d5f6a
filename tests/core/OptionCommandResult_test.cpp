// What an option command returns and says, from the answers of the copies it reached.
#include "core/OptionCommandResult.h"

#include <gtest/gtest.h>

TEST(DecideOptionCommandResult, ExitStatusAndMessageFromTheAnswers)
{
    using A = CopyAnswer;
    const A applied { A::Applied, {} };
    const A gone { A::Gone, {} };
    const A unavailable { A::Unavailable, QStringLiteral("Wayland では使えません") };
    const A invalid { A::InvalidValue, QStringLiteral("--on-top の値が正しくありません: x") };
    const A silent { A::Silent, QStringLiteral("Did not receive a reply") };
    const struct
    {
        const char *what;
        bool busReached;
        std::vector<CopyAnswer> answers;
        int exitCode;
        const char *outputHas; // empty: nothing said
    } cases[] = {
        { "one copy applied", true, { applied }, 0, "" },
        { "two copies applied", true, { applied, applied }, 0, "" },
        { "one copy ended meanwhile, the other applied", true, { gone, applied }, 0, "" },
        { "no copy running", true, {}, 1, "起動中の Quillmoor がありません。" },
        { "the only copy ended meanwhile", true, { gone }, 1, "起動中の Quillmoor がありません。" },
        { "no session bus", false, {}, 1, "セッションバスに接続できない" },
        { "a copy that cannot do it",
          true,
          { applied, unavailable },
          1,
          "設定できませんでした: Wayland では使えません" },
        { "a copy that did not answer",
          true,
          { silent, applied },
          1,
          "応答しませんでした: Did not receive a reply" },
        { "a copy that refused the value",
          true,
          { invalid },
          2,
          "--on-top の値が正しくありません" },
        // A refused value is the caller's mistake: said before anything else.
        { "refused beside unavailable", true, { unavailable, invalid }, 2, "正しくありません" },
    };
    for (const auto &c : cases) {
        const OptionCommandResult result = DecideOptionCommandResult(c.busReached, c.answers);
        EXPECT_EQ(result.ExitCode, c.exitCode) << c.what;
        if (*c.outputHas) {
            EXPECT_TRUE(result.Output.startsWith(QStringLiteral("Quillmoor: ")))
                << c.what << ": " << result.Output.toStdString();
            EXPECT_TRUE(result.Output.contains(QString::fromUtf8(c.outputHas)))
                << c.what << ": " << result.Output.toStdString();
        } else {
            EXPECT_TRUE(result.Output.isEmpty()) << c.what << ": " << result.Output.toStdString();
        }
    }
}

// Two copies failing the same way, or one failing for several changes, say it once.
TEST(DecideOptionCommandResult, SaysEachReasonOnce)
{
    const CopyAnswer unavailable { CopyAnswer::Unavailable, QStringLiteral("理由") };
    const OptionCommandResult result
        = DecideOptionCommandResult(true, { unavailable, unavailable, unavailable });
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_EQ(result.Output, QStringLiteral("Quillmoor: 設定できませんでした: 理由\n"));
}
