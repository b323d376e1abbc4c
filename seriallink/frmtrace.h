#pragma once
// The trace window: every command and reply of the serial link, and the transfers' progress.

#include <QString>
#include <QWidget>

class QPlainTextEdit;

class frmTrace : public QWidget
{
    Q_OBJECT
public:
    explicit frmTrace(QWidget *parent = nullptr);

    void Layout();
    void CreateControls();
    bool rtbTrace_KeyDown(const QString &key);
    void Event_Open();
    void Event_Resized();
    void Event_Close();
    void Form_Resize();

    QPlainTextEdit *rtbTrace = nullptr;

    // The pane's text as traced, CR LF line ends included; the widget shows it without the CRs.
    const QString &paneText() const { return m_text; }
    // Above 32,000 characters the pane sheds its first 4,096, so appending stays cheap.
    void trimPane();
    void appendToPane(const QString &line);

    static constexpr int kDesignWidth = 762;
    static constexpr int kDesignHeight = 359;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString m_text;
};
