#include "app/HWindow.h"

#include "app/HApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>

HWindow::HWindow(HApp& app) : m_app(app)
{
    setWindowTitle(QStringLiteral("Kobaltrine"));
    kit::Rect frame;
    if (m_app.LoadRect("window_rect", &frame))
        setGeometry(int(frame.left), int(frame.top), int(frame.Width()), int(frame.Height()));

    auto* status = new QLabel(tr("Not connected"), this);
    status->setAlignment(Qt::AlignCenter);
    setCentralWidget(status);
    BuildMenus();
}

void HWindow::BuildMenus()
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&About Kobaltrine"), this, [this] {
        QMessageBox::about(this, tr("About Kobaltrine"),
                           tr("Kobaltrine %1\nA client for Hotline servers.")
                               .arg(QApplication::applicationVersion()));
    });
    file->addSeparator();
    file->addAction(tr("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), this,
                    [] { QApplication::quit(); });
}

void HWindow::SaveFrame()
{
    const QRect g = geometry();
    m_app.SaveRect("window_rect", {float(g.left()), float(g.top()), float(g.left() + g.width()),
                                   float(g.top() + g.height())});
}

void HWindow::closeEvent(QCloseEvent* event)
{
    SaveFrame();
    event->accept();
    QApplication::quit();
}
