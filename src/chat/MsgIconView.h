#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

// A user's icon and name along the top of the message and conversation windows.
class MsgIconView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBaselineAboveBottom = 7;
    static constexpr int kHeight = 32;

    // iconSetIsDataFile: the icon comes from an icon data file and is drawn by copying, its
    // transparent pixels white; icons of the program's own resources are blended.
    MsgIconView(const QString& name, const QPixmap& icon, bool iconSetIsDataFile,
                QWidget* parent = nullptr);

    void SetIcon(const QPixmap& icon);
    const QPixmap& Icon() const { return m_icon; }
    const QString& Name() const { return m_name; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_icon;
    QString m_name;
    bool m_iconSetIsDataFile;
};
