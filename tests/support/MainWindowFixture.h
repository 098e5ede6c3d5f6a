// A shown main window for tests on the real web view, with the error display watched and
// helpers to type into the address box and wait for pages.
#pragma once

#include "platform/TEdgeBrowser.h"
#include "ui/AddressBox.h"
#include "ui/TApplication.h"
#include "ui/Unit1.h"

#include <QPushButton>
#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <memory>

constexpr int PageTimeout = 20000;

// Collects what the standard error display shows.
class ErrorLog
{
public:
    ErrorLog()
    {
        TApplication::Instance()->OnShowException
            = [this](const QString &caption, const QString &text) {
                  captions << caption;
                  texts << text;
              };
    }
    ~ErrorLog() { TApplication::Instance()->OnShowException = nullptr; }
    QStringList captions;
    QStringList texts;
};

class MainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm1>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    void TearDown() override { form.reset(); }

    QUrl viewUrl() const
    {
        QWebEngineView *view = form->EdgeBrowser1->View();
        return view ? view->url() : QUrl();
    }

    // Waits for the view to finish loading the address, counting only loads that finished
    // since the last page waited for.
    bool waitForPage(const QString &address)
    {
        const QUrl wanted(address);
        return QTest::qWaitFor(
            [&] {
                for (size_t i = seen; i < finished.size(); ++i) {
                    if (finished[i] == wanted) {
                        seen = i + 1;
                        return true;
                    }
                }
                return false;
            },
            PageTimeout);
    }

    void watchLoading()
    {
        QObject::connect(form->EdgeBrowser1, &TEdgeBrowser::Created, form.get(), [this] {
            QWebEngineView *view = form->EdgeBrowser1->View();
            QObject::connect(view, &QWebEngineView::loadFinished,
                             [this, view] { finished.push_back(view->url()); });
        });
    }

    void go(const QString &text)
    {
        form->ComboBox1->SetText(text);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
    }

    ErrorLog errors;
    std::unique_ptr<TForm1> form;
    std::vector<QUrl> finished; // address of every finished load, in order
    size_t seen = 0;
};
