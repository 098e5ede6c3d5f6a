// Find in page: a small bar in the top-right corner of the page area with the search text,
// the match count and next / previous; Escape closes it and clears the highlight.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QWebEngineFindTextResult>

class QLabel;
class QLineEdit;
class QWebEngineView;

class FindBar : public QFrame
{
    Q_OBJECT
public:
    // Lies over view and searches its page.
    explicit FindBar(QWebEngineView *view);

    // Shows the bar with its text selected and the focus in it.
    void Open();
    // Hides the bar, clears the highlight and gives the focus back to the page.
    void Close();
    void FindNext();
    void FindPrevious();

    QLineEdit *Edit() const { return edit_; }
    // What the page reported for the last search.
    QWebEngineFindTextResult LastResult() const { return lastResult_; }

signals:
    // The page finished a search (each text change, next and previous).
    void Found(const QWebEngineFindTextResult &result);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void find(bool backward);
    void showResult(const QWebEngineFindTextResult &result);
    void place();

    QPointer<QWebEngineView> view_;
    QLineEdit *edit_ = nullptr;
    QLabel *count_ = nullptr;
    QWebEngineFindTextResult lastResult_;
};
