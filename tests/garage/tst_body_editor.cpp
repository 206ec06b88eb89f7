// The body editor in Qt Quick: typing changes the host's draft at once, the source shows its
// own fields, the hint line carries the first problem, the compact form drops the note and the
// link. Pictures go to garage-shots.

#include "GarageForm.h"
#include "support/QuickItems.h"

#include "garage/BodyDraftModel.h"
#include "ride/Rider.h"
#include "ui/Fonts.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

// Drives the BodyEditor form and its BodyDraftModel together: keys and clicks go in through the
// form, and the checks read both the draft and the texts the form shows. Each test gets a fresh
// form and a draft made from a 72.5 kg rider, and calls load() itself, so that it can prepare the
// draft first. Any QML warning collected on the way fails the test in cleanup().
Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_GaragePlugin)

using namespace pm;
using namespace pm::test;

class TestBodyEditor : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuickForm> form;
    // Made in init() and deleted in cleanup(); the form holds a pointer to it, so it has to
    // outlive the form.
    BodyDraftModel *draft = nullptr;

    void load(bool compact)
    {
        QVERIFY(form->load("BodyEditor { x: 20; y: 20; width: 420 }",
                           {{"draft", QVariant::fromValue(draft)}, {"compact", compact}}, {460, compact ? 330 : 400}));
    }

private slots:
    void initTestCase() { ui::Fonts::load(); }
    void init()
    {
        form = garageForm();
        draft = new BodyDraftModel(this);
        Rider rider;
        rider.weight = 72.5;
        // The C locale fixes how the draft writes and reads numbers, whatever the machine's own
        // settings.
        draft->setDraft(BodyDraft::init(rider, QLocale::c()));
    }
    void cleanup()
    {
        // The warnings live in the form, so they are copied before it goes. The form is destroyed
        // before the draft its bindings read, and QFAIL comes last because it returns from the
        // function and would skip the clean-up.
        const QList<QQmlError> warnings = form->warnings;
        form.reset();
        delete draft;
        if (!warnings.isEmpty())
            QFAIL(qPrintable(warnings.first().toString()));
    }

    void typeThroughTheEstimate()
    {
        load(false);
        QCOMPARE(form->find("hint")->property("text").toString(), bodytext::proportionsHint);
        QVERIFY(!form->find("readout")->isVisible());
        QVERIFY(!form->find("field_AGE  /  YEARS")->isVisible());

        // A bad weight: the message in the hint line, in gold.
        form->type("field_WEIGHT  /  KG", "72.5kg");
        // The draft keeps the text exactly as typed, even when it is no valid weight; the problem
        // shows in the hint alone.
        QCOMPARE(draft->weight(), QStringLiteral("72.5kg"));
        QCOMPARE(form->find("hint")->property("text").toString(), ridertext::weightRange);
        QVERIFY(draft->hintIsProblem());
        QVERIFY(form->shot("body-editor-bad-weight"));

        form->type("field_WEIGHT  /  KG", "75");
        form->type("field_HEIGHT  /  CM", "180");
        // Weight and height are valid by now, so the hint turns to what the estimate still lacks;
        // the readout is checked once age and sex are in too.
        form->click("source_Estimate");
        QCOMPARE(draft->source(), BodyProfile::Source::Estimate);
        QVERIFY(form->find("field_AGE  /  YEARS")->isVisible());
        QVERIFY(form->find("equationLink")->isVisible());
        QCOMPARE(form->find("hint")->property("text").toString(), bodytext::estimateInputs);
        form->type("field_AGE  /  YEARS", "40");
        // The sex picker: open it and choose "Male".
        QQuickItem *picker = form->find("sexPicker");
        form->click(picker);
        QTest::keyClick(form->window.get(), Qt::Key_Down);
        QTest::keyClick(form->window.get(), Qt::Key_Down);
        QTest::keyClick(form->window.get(), Qt::Key_Return);
        QVERIFY(pm::test::waitForLayout(form->window.get()));
        QCOMPARE(draft->sex(), QStringLiteral("Male"));
        QCOMPARE(form->find("readout")->property("text").toString(), QString::fromUtf8("\u2248 21% estimated"));
        QCOMPARE(form->find("hint")->property("text").toString(), bodytext::estimateHint);
        QVERIFY(form->shot("body-editor-estimate"));

        QSignalSpy link(draft, &BodyDraftModel::openLinkRequested);
        form->click("equationLink");
        QCOMPARE(link.size(), 1);

        // Entered: its own field; the age stays in the draft while hidden.
        form->click("source_Enter %");
        QVERIFY(!form->find("field_AGE  /  YEARS")->isVisible());
        // A decimal comma is taken although the draft uses the C locale: "12,5" is read as 12.5
        // and shown with a point.
        form->type("field_YOUR VALUE  /  %", "12,5");
        QCOMPARE(form->find("readout")->property("text").toString(), QStringLiteral("12.5% entered"));
        QCOMPARE(draft->age(), QStringLiteral("40"));
        // Starts from a default rider, so the weight and percentage checked below can only come
        // from the draft.
        Rider saved;
        QVERIFY(draft->draft().apply(saved));
        QCOMPARE(saved.weight, 75.0);
        QCOMPARE(saved.bodyProfile->percent, 12.5);

        // Fields keep the panel field's 37-point height.
        QCOMPARE(form->find("field_HEIGHT  /  CM")->height(), 37.0);
    }

    void compactForm()
    {
        // Estimate is the source that shows the link in the full form, so its absence below is due
        // to the compact form. The height "178.0" draws the range message, where the plain "180"
        // typed in the full form drew none.
        draft->setSource(BodyProfile::Source::Estimate);
        draft->setHeight("178.0");
        load(true);
        QVERIFY(!form->find("privacyNote")->isVisible());
        QVERIFY(!form->find("equationLink")->isVisible());
        QCOMPARE(form->find("hint")->property("text").toString(), ridertext::heightRange);
        QCOMPARE(form->item->property("spacing").toDouble(), 9.0);
        QVERIFY(form->shot("body-editor-compact-bad-height"));
    }

    void changedOnlyOnRealChange()
    {
        QSignalSpy changed(draft, &BodyDraftModel::changed);
        // A new draft already has the Proportions source, so both calls set what is there and must
        // not signal.
        draft->setHeight(draft->height());
        draft->setSource(BodyProfile::Source::Proportions);
        // None, what a misspelt name in QML gives, and a number past the sources: refused.
        for (const auto refused : {BodyProfile::Source::None, BodyProfile::Source(int(BodyProfile::allSources().last()) + 1)}) {
            // Each ignoreMessage() covers one message and fails the test if it never comes, so it
            // is set anew for each refused value.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("BodyDraftModel::setSource.* no BodyFatSource")));
            draft->setSource(refused);
        }
        QCOMPARE(changed.size(), 0);
        // A valid change after the refused ones shows that the spy does count, and that one edit
        // signals once.
        draft->setHeight("181");
        QCOMPARE(changed.size(), 1);
    }
};

QTEST_MAIN(TestBodyEditor)
#include "tst_body_editor.moc"
