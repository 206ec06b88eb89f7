// Items a test needs and does not find, for tst_test_runs: each function here looks one up the
// way the screen tests do and must fail naming it, never crash the program.
#include "support/QuickForm.h"
#include "support/QuickHarness.h"
#include "support/QuickItems.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

class MissingItems : public QObject
{
    Q_OBJECT

    // A form whose window holds nothing.
    static std::unique_ptr<pm::test::QuickForm> emptyForm()
    {
        auto form = std::make_unique<pm::test::QuickForm>("import QtQuick\n", QStringLiteral("missing-items"));
        form->window = std::make_unique<QQuickWindow>();
        return form;
    }

private slots:
    void formClick() { emptyForm()->click(QStringLiteral("saveButton")); }
    void formClickNoItem()
    {
        const auto form = emptyForm();
        form->click(pm::test::findItem(form->window->contentItem(), QStringLiteral("saveButton")));
    }
    void formFindRead() { QVERIFY(emptyForm()->find(QStringLiteral("statusText"))->property("text").toString().isEmpty()); }
    void formType() { emptyForm()->type(QStringLiteral("nameField"), QStringLiteral("Ana")); }
    void needItemRead()
    {
        QQuickItem root;
        QVERIFY(!pm::test::needItem(&root, QStringLiteral("statusRow"))->property("text").isValid());
    }
    void needItemUnderMissingRoot()
    {
        QQuickItem root;
        pm::test::needItem(pm::test::findItem(&root, QStringLiteral("row_jerseyLogo")), QStringLiteral("logoButton"), true)
            ->setProperty("checked", true);
    }
    void clickItemOnNone()
    {
        QQuickWindow window;
        pm::test::clickItem(&window, pm::test::findItem(window.contentItem(), QStringLiteral("tab:Layout"), true));
    }
    // A harness whose window holds nothing, and one that opened none.
    void harnessItemRead()
    {
        pm::test::QuickHarness ui;
        ui.window = std::make_unique<QQuickWindow>();
        QCOMPARE(ui.item(QStringLiteral("historyList"))->width(), 0.0);
    }
    void harnessPopupItemRead()
    {
        pm::test::QuickHarness ui;
        ui.window = std::make_unique<QQuickWindow>();
        QVERIFY(!ui.popupItem(QStringLiteral("removeConfirm"))->isVisible());
    }
    void harnessClickNoWindow() { pm::test::QuickHarness().click(QStringLiteral("saveButton")); }
    void harnessTypeNoWindow() { pm::test::QuickHarness().type(QStringLiteral("nameField"), QStringLiteral("Ana")); }
    void clickItemOnStandIn()
    {
        QQuickWindow window;
        pm::test::clickItem(&window, pm::test::needItem(window.contentItem(), QStringLiteral("tab:Layout"), true));
    }
};

QTEST_MAIN(MissingItems)
#include "missing_items.moc"
