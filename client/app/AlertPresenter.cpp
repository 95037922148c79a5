#include "app/AlertPresenter.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

int MessageBoxAlertPresenter::present(const AlertRequest &alert)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(QStringLiteral("映岚 AI"));
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(alert.title);
    box.setInformativeText(alert.text);
    // Texts can come from the service (update notes): never read them as markup.
    auto *informative = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    if (informative)
        informative->setTextFormat(Qt::PlainText);
    if (alert.selectableText) {
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (informative) {
            informative->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // A line to copy (a path) stands whole, not broken at its dashes
            // and slashes, as far as the screen allows.
            int longest = 0;
            for (const QString &line : alert.text.split(QLatin1Char('\n')))
                longest = std::max(longest, informative->fontMetrics().horizontalAdvance(line) + 4);
            const QScreen *screen = m_parent ? m_parent->screen() : QGuiApplication::primaryScreen();
            const int room = screen ? screen->availableGeometry().width() * 3 / 4 : 800;
            informative->setMinimumWidth(std::min(longest, room));
        }
    }
    // One role for every button keeps them in the order given.
    QList<QAbstractButton *> buttons;
    for (const QString &label : alert.buttons)
        buttons << box.addButton(label, QMessageBox::AcceptRole);
    if (!buttons.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
        box.setEscapeButton(buttons.last());
    }
    box.exec();
    // The keyboard goes back to the window the alert stood over, also where no
    // window manager hands it back.
    if (m_parent && m_parent->isVisible())
        m_parent->activateWindow();
    return int(buttons.indexOf(box.clickedButton()));
}
