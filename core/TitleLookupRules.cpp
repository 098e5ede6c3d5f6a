/*
 * Steps title lookups through none, scheduled and running, so that at most one is pending, and
 * separately remembers the failure texts shown for the current address.
 */
#include "core/TitleLookupRules.h"

#include <utility>

bool TitleLookupRules::TitleChanged()
{
    switch (lookup_) {
    case Lookup::None:
        lookup_ = Lookup::Scheduled;
        return true;
    case Lookup::Scheduled:
        return false;
    case Lookup::Running:
        changedMeanwhile_ = true;
        return false;
    }
    return false;
}

void TitleLookupRules::LookupRuns()
{
    lookup_ = Lookup::Running;
}

bool TitleLookupRules::LookupEnded()
{
    // Reading the flag also clears it: three changes during one run give one more lookup, which is
    // already marked Scheduled here.
    lookup_ = std::exchange(changedMeanwhile_, false) ? Lookup::Scheduled : Lookup::None;
    return lookup_ == Lookup::Scheduled;
}

void TitleLookupRules::LookupStarts(const QString &address)
{
    if (address == address_)
        return;
    address_ = address;
    shownTexts_.clear();
}

bool TitleLookupRules::ShowFailure(Origin origin, const QString &text)
{
    if (origin == Origin::Page && shownTexts_.contains(text))
        return false;
    shownTexts_.insert(text);
    return true;
}
