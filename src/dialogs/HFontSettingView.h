#pragma once

#include "dialogs/SettingValues.h"
#include "kit/Message.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>

class ColorView;
class HPrefs;
class MenuField;
class QMenu;

// The "Font & Color" tab: the chat font from a menu of every installed family and its styles,
// the size, the four chat colours and the wire encoding.
class HFontSettingView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinSize = 6;
    static constexpr int kMaxSize = 26;
    static constexpr int32_t kDefaultSize = 12;

    // window receives what the controls send ('FSel').
    HFontSettingView(const HPrefs& prefs, std::function<void(const kit::Message&)> window,
                     QWidget* parent = nullptr);

    // Shows these values (as stored, or the defaults) in the controls.
    void Load(const SettingValues& values);

    // 'FSel' ("family", "style").
    void MessageReceived(const kit::Message& message);

    const QString& FontFamily() const { return m_family; }
    const QString& FontStyle() const { return m_style; }
    // The marked size, or 12 when none is marked.
    int32_t FontSize() const;
    int32_t FontColor() const;
    int32_t BackColor() const;
    int32_t NickColor() const;
    int32_t URLColor() const;
    // The stored value of the marked encoding; with none marked (a value set by hand that the
    // menu does not offer), the value stored now, so it is kept.
    int32_t Encoding() const;

    MenuField* FontField() const { return m_font; }
    MenuField* SizeField() const { return m_size; }
    MenuField* EncodingField() const { return m_encoding; }
    ColorView* Swatch(const char* name) const;
    // The submenu of a family, or null.
    QMenu* FamilyMenu(const QString& family) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ResolveFamily();
    void BuildFontMenu();
    void FillStyles(QMenu* menu, const QString& family);
    void MarkFont();

    const HPrefs& m_prefs;
    std::function<void(const kit::Message&)> m_window;
    QString m_family;
    QString m_style;
    MenuField* m_font = nullptr;
    MenuField* m_size = nullptr;
    MenuField* m_encoding = nullptr;
    std::map<QString, QMenu*> m_families;
    bool m_pressedInMenu = false;
    std::map<std::string, ColorView*> m_swatches;
    std::map<std::string, std::string> m_colorKeys;  // swatch name -> settings key
    int32_t m_loadedEncoding = 0;
};
