// SPDX-License-Identifier: MIT
// The small dialog that asks for one row's New Name, and warns as the user types. Which rows
// are edited in turn, and what becomes of the name, is RowDecisions'.
#pragma once

#include <functional>

#include <QByteArray>
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

/// Asks for the New Name of one row: one edit field holding m_strName. Enter accepts the text;
/// Esc and the close box keep m_strName as it was. Given the row it edits (SetRow), it also
/// names that row's ROM file, counts the rows edited in turn, warns as the user types of a name
/// that cannot be a file name or that another row copies to, shows OK and Cancel, offers to
/// skip the rest, and selects the name without its extension.
class CNewFilenameDlg : public QDialog {
    Q_OBJECT

public:
    /// What exec() gives when the user chose to leave this row and the rows after it alone.
    static constexpr int kSkipTheRest = 2;
    /// True when another row than the one edited copies to the New Name given.
    using NameInUse = std::function<bool(const QByteArray& newName)>;

    explicit CNewFilenameDlg(QWidget* parent = nullptr);

    /// Tells the dialog which row the next run edits: the `romName` of its ROM file, the row's
    /// place among the `count` rows edited in turn (1-based), whether "Go!" copies the row
    /// (it has a match), and how to tell whether a name is taken. "Skip the Rest" is offered
    /// while rows are left after this one.
    void SetRow(const QByteArray& romName, int place, int count, bool copied, NameInUse nameInUse);

    /// The name shown and given back, as bytes. A name that is not valid UTF-8 comes back byte
    /// for byte as long as the user does not change its text.
    QByteArray m_strName;

    /// Shows m_strName and runs the dialog modally.
    int exec() override;

    QLineEdit& NameEdit() const { return *m_editName; }

private slots:
    /// Takes the edited text into m_strName and closes the dialog as accepted.
    void OnOkButton();

private:
    void CreateRowControls();
    void ShowNameWarning();
    void SelectTheNameToType();

    QLineEdit* m_editName;   ///< Qt child
    QPushButton* m_okButton; ///< hidden default button that turns Enter into OK; Qt child
    QString m_shownText;     ///< what the field showed when the run began

    // Shown once SetRow has been called; Qt children.
    QLabel* m_labelRow = nullptr;
    QLabel* m_labelWarning = nullptr;
    QPushButton* m_skipRestButton = nullptr;
    NameInUse m_nameInUse;
    bool m_copied = true;
};
