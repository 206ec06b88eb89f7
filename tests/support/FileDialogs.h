#pragma once

// Qt's widget file dialog (the desktop's dialog where no platform theme offers one: always under
// the tests, which run without one) driven as a rider drives it. Programs that use this link
// Qt6::Widgets and run a QApplication.

#include "support/Waits.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QTreeView>
#include <QPushButton>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>

namespace pm::test {

// The file dialog on screen, or none.
inline QFileDialog *shownFileDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// The file dialog once it shows and its window is exposed; none when it does not show.
inline QFileDialog *waitForFileDialog()
{
    QFileDialog *shown = nullptr;
    if (!pm::test::waitFor([&] { return (shown = shownFileDialog()) != nullptr; })
        || !pm::test::waitForExposed(shown->windowHandle()))
        return nullptr;
    return shown;
}

// A case that failed with a file dialog open leaves it modal over the windows of the cases that
// follow: closed as by Cancel (for a test's cleanup).
inline void closeLeftFileDialog()
{
    if (QFileDialog *left = shownFileDialog())
        left->reject();
}

// Waits until no file dialog is on screen; false when one is still open at the limit (its
// state for the message: shownFileDialogState).
[[nodiscard]] inline bool waitForFileDialogClosed()
{
    return pm::test::waitFor([] { return shownFileDialog() == nullptr; });
}

// The view of the folder the dialog shows: its list or its detail view, whichever is on screen.
inline QAbstractItemView *fileList(QFileDialog *dialog)
{
    for (const char *name : {"listView", "treeView"})
        if (auto *view = dialog->findChild<QAbstractItemView *>(QLatin1String(name)); view && view->isVisible())
            return view;
    return nullptr;
}

// The entries the view shows, in its order.
inline QModelIndexList listedEntries(QFileDialog *dialog)
{
    QModelIndexList entries;
    QAbstractItemView *view = fileList(dialog);
    if (!view || !view->model())
        return entries;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
        const auto *list = qobject_cast<QListView *>(view);
        const auto *tree = qobject_cast<QTreeView *>(view);
        if ((list && list->isRowHidden(row)) || (tree && tree->isRowHidden(row, root)))
            continue;
        entries.append(view->model()->index(row, 0, root));
    }
    return entries;
}

// The names the view shows, in its order.
inline QStringList listedNames(QFileDialog *dialog)
{
    QStringList names;
    for (const QModelIndex &index : listedEntries(dialog))
        names.append(index.data().toString());
    return names;
}

// The entry named `name`, invalid when it is not shown.
inline QModelIndex listedEntry(QFileDialog *dialog, const QString &name)
{
    for (const QModelIndex &index : listedEntries(dialog))
        if (index.data().toString() == name)
            return index;
    return {};
}

// Whether the entry named `name` is drawn as the plain string: its cell is as wide as the string
// itself (markup drawn as markup would be narrower: "<b>a</b>" shows as "a").
inline bool listedPlain(QFileDialog *dialog, const QString &name)
{
    const QModelIndex index = listedEntry(dialog, name);
    QAbstractItemView *view = fileList(dialog);
    if (!index.isValid())
        return false;
    return view->sizeHintForIndex(index).width() >= QFontMetrics(view->font()).horizontalAdvance(name);
}

// What the dialog's columns cut short: each place and each shown entry's name, size, type and
// date that its column is too narrow for, as "column: text (needs N of M px)"; empty when every
// one reads whole.
inline QStringList clippedTexts(QFileDialog *dialog)
{
    QStringList clipped;
    const auto check = [&](QAbstractItemView *view, const QModelIndex &index, const QString &column, int room) {
        const int needs = view->sizeHintForIndex(index).width();
        if (needs > room)
            clipped << QStringLiteral("%1: %2 (needs %3 of %4 px)").arg(column, index.data().toString()).arg(needs).arg(room);
    };
    if (auto *places = dialog->findChild<QListView *>(QStringLiteral("sidebar"))) {
        for (int row = 0; row < places->model()->rowCount(); ++row)
            check(places, places->model()->index(row, 0), QStringLiteral("places"), places->viewport()->width());
    }
    auto *details = qobject_cast<QTreeView *>(fileList(dialog));
    if (!details)
        return {QStringLiteral("the details are not shown")};
    const QHeaderView *header = details->header();
    for (const QModelIndex &entry : listedEntries(dialog))
        for (int column = 0; column < header->count(); ++column)
            check(details, entry.siblingAtColumn(column), details->model()->headerData(column, Qt::Horizontal).toString(),
                  header->sectionSize(column));
    return clipped;
}

// The folder the dialog shows.
inline QString shownFolder(QFileDialog *dialog) { return QDir::cleanPath(dialog->directory().absolutePath()); }

// The accept button ("Open" unless the import named it) and Cancel.
inline QPushButton *dialogButton(QFileDialog *dialog, QDialogButtonBox::StandardButton which)
{
    auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    return box ? box->button(which) : nullptr;
}
inline QPushButton *acceptButton(QFileDialog *dialog)
{
    QPushButton *open = dialogButton(dialog, QDialogButtonBox::Open);
    return open ? open : dialogButton(dialog, QDialogButtonBox::Save);
}

// The file-type list's current entry.
inline QString shownFilter(QFileDialog *dialog)
{
    auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    return types ? types->currentText() : QString();
}

// The file name field, where the keyboard focus is when the dialog opens.
inline QLineEdit *fileNameField(QFileDialog *dialog) { return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")); }

// Whether the dialog has the keys: its window is the active one, with the focus in it. Only then
// do a rider's keys reach it, and only then does the dialog read them as a rider means them.
// Keys that reach the name field while the window is not active are read otherwise: with the
// field not focused, each folder of a typed path stays selected as the path passes it, and Enter
// opens the first, the root folder, instead of importing the file.
inline bool hasKeys(QFileDialog *dialog)
{
    return dialog->windowHandle() && QGuiApplication::focusWindow() == dialog->windowHandle()
        && QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog;
}

// Waits until the dialog has the keys; false when it does not take them within the limit.
[[nodiscard]] inline bool waitForKeys(QFileDialog *dialog)
{
    const QPointer<QFileDialog> shown(dialog);
    return pm::test::waitFor([&] { return !shown || hasKeys(shown); }) && shown;
}

// A key as a rider's keyboard sends it: to the dialog's window, which hands it to its focus
// widget, or to the name field's completion list while that is open.
inline void sendKey(QFileDialog *dialog, Qt::Key key, const QString &text = {},
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::sendKeyEvent(QTest::Click, dialog->windowHandle(), key, text, modifiers);
}

// The text typed into the dialog's name field (where the focus is when it opens) once the dialog
// has the keys. False, with no key sent, when the dialog never took the keys or the focus is not
// in the name field; false when the field does not show the text.
[[nodiscard]] inline bool typeInto(QFileDialog *dialog, const QString &text)
{
    if (!waitForKeys(dialog) || !fileNameField(dialog) || !fileNameField(dialog)->hasFocus())
        return false;
    const QPointer<QFileDialog> shown(dialog);
    for (const QChar c : text) {
        if (!shown)
            return false;
        const char ascii = c.toLatin1();
        sendKey(shown, c.unicode() < 0x80 ? QTest::asciiToKey(ascii) : Qt::Key(c.toUpper().unicode()), QString(c));
    }
    const QLineEdit *field = shown ? fileNameField(shown) : nullptr;
    return field && field->hasFocus() && field->text() == text;
}

// The text typed as typeInto types it, then Enter; false, with no Enter, when typeInto fails.
[[nodiscard]] inline bool typeAndEnter(QFileDialog *dialog, const QString &text)
{
    if (!typeInto(dialog, text))
        return false;
    sendKey(dialog, Qt::Key_Return);
    return true;
}

// One key (Escape) pressed in the dialog once it has the keys; false when it never took them.
[[nodiscard]] inline bool pressKey(QFileDialog *dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (!waitForKeys(dialog))
        return false;
    sendKey(dialog, key, {}, modifiers);
    return true;
}

// What the file dialog on screen shows, for the message of a failure: its folder, the name
// field's text, the selected entries, whether it has the keys, whether its accept button is
// enabled, and any message over it.
inline QString shownFileDialogState()
{
    QFileDialog *dialog = shownFileDialog();
    if (!dialog)
        return QStringLiteral("no file dialog on screen");
    const QLineEdit *field = fileNameField(dialog);
    const QPushButton *accept = acceptButton(dialog);
    QString state = QStringLiteral("the file dialog is open in \"%1\", its name field shows \"%2\", selected: [%3]; %4; the accept button is %5")
                        .arg(shownFolder(dialog), field ? field->text() : QString(), dialog->selectedFiles().join(QStringLiteral(", ")),
                             hasKeys(dialog) ? QStringLiteral("it has the keys") : QStringLiteral("it does not have the keys"),
                             accept && accept->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"));
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            state += QStringLiteral("; a message over it says \"%1\"").arg(box->text());
    return state;
}

// A double click on the entry named `name`.
inline bool doubleClickEntry(QFileDialog *dialog, const QString &name)
{
    const QModelIndex index = listedEntry(dialog, name);
    if (!index.isValid())
        return false;
    QAbstractItemView *view = fileList(dialog);
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    return true;
}

// The whole screen, the dialog over `window`, saved as `folder`/`name`.png in the working folder
// once the window has put a new frame on screen.
inline bool saveScreenShot(QQuickWindow *window, const QString &folder, const QString &name)
{
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    if (!swapped.wait(pm::test::waitLimitMs))
        return false;
    const QString path = QDir::currentPath() + QLatin1Char('/') + folder;
    QDir().mkpath(path);
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen && screen->grabWindow(0).save(path + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace pm::test
