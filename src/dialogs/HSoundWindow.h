#pragma once

#include "widgets/SoundOutput.h"

#include <QDialog>

#include <filesystem>
#include <memory>
#include <string>

class HPrefs;
class QPushButton;
class QTreeWidget;

// "Configure Sounds": the nine sound events with the file each plays, the user's own WAV file
// (kept under the event's "sound_…" key) or the shipped default. A choice is stored at once.
class HSoundWindow : public QDialog {
    Q_OBJECT
public:
    HSoundWindow(HPrefs& prefs, std::filesystem::path soundDir, QWidget* parent = nullptr);
    ~HSoundWindow() override;

    // The file the event in that row plays now; empty when it has none.
    std::filesystem::path FileFor(int row) const;
    // Makes a WAV file the event's sound; false, with the reason shown, when it is none.
    bool SetUserFile(int row, const std::filesystem::path& file);
    // Back to the shipped default.
    void UseDefault(int row);
    // Whether a WAV file starts as one should.
    static bool IsWaveFile(const std::filesystem::path& file);

    QTreeWidget* Events() const { return m_events; }

private:
    void Refresh();
    void ChooseFile();
    void Play();
    int CurrentRow() const;

    HPrefs& m_prefs;
    std::filesystem::path m_soundDir;
    QTreeWidget* m_events = nullptr;
    QPushButton* m_choose = nullptr;
    QPushButton* m_play = nullptr;
    QPushButton* m_default = nullptr;
    SoundOutput m_output;
};
