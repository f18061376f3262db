// The main window's part in the file browser: it opens one file window of the form that
// "single_window" chose, and closes it when a new connection begins.

#include "app/HApp.h"
#include "app/HWindow.h"
#include "engine/FileMessages.h"
#include "engine/HotlineClient.h"
#include "files/FileContext.h"
#include "files/FileMessages.h"
#include "files/HFileWindow.h"
#include "files/HSingleFileWindow.h"
#include "store/HPrefs.h"

HFileWindow* HWindow::FileWindow() const
{
    if (m_singleWindow) return m_singleFileWindow.data();
    return m_fileWindow.data();
}

void HWindow::OpenFileWindow()
{
    if (!m_app.IsLoggedIn()) return;
    if (HFileWindow* open = FileWindow()) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        return;
    }
    // The form is taken for each new window, so a change in the preferences applies at once.
    m_singleWindow = m_app.Prefs().GetBool("single_window");
    HotlineClient& engine = m_app.Engine();
    FileContext context{m_app.Prefs(), m_app.Messenger(), m_app.EngineMessenger(), Messenger(),
                        [&engine] { return engine.Access(); }};
    const QString title = tr("Files");
    const bool showModified = m_app.Engine().IsKobaltrineMode();
    HFileWindow* window = nullptr;
    if (m_singleWindow) {
        m_singleFileWindow = new HSingleFileWindow(std::move(context), title, showModified);
        window = m_singleFileWindow;
    } else {
        m_fileWindow = new HFileWindow(std::move(context), title, showModified);
        window = m_fileWindow;
    }
    window->show();
    m_app.Messenger().SendMessage(
        kit::Message::Of(filemsg::kFileListRequest, hl::FileListRequest{{}, 1}));
}

void HWindow::CloseFileWindows()
{
    // A window on its way out must not take the next connection's listings.
    HFileWindow* windows[] = {m_fileWindow.data(), m_singleFileWindow.data()};
    m_fileWindow.clear();
    m_singleFileWindow.clear();
    for (HFileWindow* w : windows)
        if (w) w->close();
}
