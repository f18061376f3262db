// The application's side of the preferences window.

#include "app/HApp.h"
#include "app/HSoundPlayer.h"
#include "app/HWindow.h"
#include "dialogs/HSettingWindow.h"
#include "store/HIconSet.h"

void HApp::OpenPreferences()
{
    SettingContext context{Prefs(),
                           Messenger(),
                           [this](int number) { return GetIcon(number); },
                           m_iconSet->GetForm() == HIconSet::Form::None ? nullptr : m_iconSet.get(),
                           IconSetIsDataFile(),
                           [this](bool on) { SetSoundOn(on); },
                           m_sounds->SoundDir()};
    (new HSettingWindow(context, m_mainWindow.get()))->show();
}
