#pragma once

// The look and the rules the app's window gives every help text (`Ui.ToolTipStyle`), for the
// windows of the Qt Quick test helpers: a component's help there shows and goes as in the app.

#include <QDebug>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>

#include <memory>

namespace pm::test {

// A `Ui.ToolTipStyle` of `engine`, made before any help of the engine shows; null (with the errors
// printed) when it does not load. It lies in no window: the one it is made for may go before the
// next one comes, and the shared help must keep its look and rules meanwhile. It goes after the
// windows whose help it styles and before the engine.
inline std::unique_ptr<QQuickItem> makeToolTipStyle(QQmlEngine &engine)
{
    QQmlComponent component(&engine);
    component.setData("import Pedalmoor.Ui as Ui\nUi.ToolTipStyle {}", QUrl(QStringLiteral("qrc:/test/ToolTipStyle.qml")));
    std::unique_ptr<QQuickItem> style(qobject_cast<QQuickItem *>(component.create()));
    if (!style)
        qWarning() << component.errors();
    return style;
}

} // namespace pm::test
