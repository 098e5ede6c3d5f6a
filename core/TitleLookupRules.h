// Which of the view's title changes get a title lookup and which lookup failures are shown, so
// that a page retitling itself, or one whose lookups fail, cannot flood the window.
#pragma once

#include <QSet>
#include <QString>

class TitleLookupRules
{
public:
    enum class Origin {
        User, // Go
        Page, // the view reported a new title
    };

    // The view reported a new title: true when a lookup is to be scheduled for it. A change
    // that comes while one is scheduled merges into it (its handler reads the view's address
    // when it runs); one that comes while it runs (waits, or shows its failure) merges into
    // one more lookup after it.
    bool TitleChanged();
    // The scheduled lookup begins to run.
    void LookupRuns();
    // The scheduled lookup has ended, its failure shown or not: true when changes came while
    // it ran, and one more lookup is to be scheduled for them all.
    bool LookupEnded();

    // A lookup of the address begins, from either origin.
    void LookupStarts(const QString &address);
    // Whether a failure of the lookup begun last is shown: always for the user's Go; for a
    // title change, unless the same text was shown since that address began to be looked up
    // (a page whose lookups fail in turns of two texts shows each once).
    bool ShowFailure(Origin origin, const QString &text);

private:
    enum class Lookup {
        None,
        Scheduled,
        Running,
    } lookup_
        = Lookup::None;
    bool changedMeanwhile_ = false;
    QString address_;
    QSet<QString> shownTexts_; // for address_
};
