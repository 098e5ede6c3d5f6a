// The notice full screen shows over the page: whose page it is and how to leave.
#pragma once

#include <QString>
#include <QUrl>

// The page's host (or "this page" when it has none) and that Escape leaves.
QString FullScreenNoticeText(const QUrl &page);
