#pragma once

#include <QMainWindow>

class HApp;

// The main window. For now it carries the frame and the application menu; chat, the user
// list and the toolbar join it as the engine reaches the GUI.
class HWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HWindow(HApp& app);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void SaveFrame();

    HApp& m_app;
};
