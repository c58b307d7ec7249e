#pragma once

#include <QColor>
#include <QListWidget>
#include <QListWidgetItem>
#include <QTabWidget>

#include <functional>

// An entry of a QzListBox. QListWidget sorts by ordinal, letter case included ("Zed"
// before "alpha"); these entries sort by the program's one comparison that ignores case.
class QzListBoxItem : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;

    bool operator<(const QListWidgetItem &other) const override;
};

// A list box that sorts without letter case and reports clicks, double clicks and key
// presses through events of its own. Entries added as text through this class's addItem,
// addItems, insertItem and insertItems are QzListBoxItems; add ready-made items only as
// QzListBoxItems, or sorting mixes two orders.
class QzListBox : public QListWidget
{
    Q_OBJECT

public:
    explicit QzListBox(QWidget *parent = nullptr);
    ~QzListBox() override;

    using QListWidget::addItem;
    using QListWidget::insertItem;
    void addItem(const QString &label);
    void addItems(const QStringList &labels);
    void insertItem(int row, const QString &label);
    void insertItems(int row, const QStringList &labels);

    // A click on an entry, or a key that moves the current entry (MovedByKey tells which).
    std::function<void(QObject *Sender)> OnClick;
    // A double click anywhere in the list.
    std::function<void(QObject *Sender)> OnDblClick;
    // A key that types a character (Enter comes as 13), before the list handles it. The
    // handler may change the character, or set it to zero to swallow the key.
    std::function<void(QObject *Sender, QChar &Key)> OnKeyPress;

    // True while OnClick runs for a key that moved the current entry, False for a click.
    bool MovedByKey() const { return m_movedByKey; }

    // Sorting on sorts the entries there at once; Qt's own switch only sorts the next ones.
    void setSorted(bool sorted);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_movedByKey = false;
};

// A page control whose every tab holds one list box filling the tab. The list boxes share
// the tabbed list's sorting, selection and colour settings, and their clicks, double clicks
// and key presses come out as the tabbed list's own events.
class QzTabbedList : public QTabWidget
{
    Q_OBJECT

public:
    explicit QzTabbedList(QWidget *parent = nullptr);
    ~QzTabbedList() override;

    // Appends a tab named Name and captioned Caption with a list box on it; fetch the list
    // with ListByName. A Name that is not an identifier, or that another component of the
    // window already has, raises EComponentError and adds nothing.
    void AddList(const QString &Caption, const QString &Name);

    // Null, null and empty text while there is no tab. A tab not made by AddList has no
    // list.
    QWidget *ActiveTab() const;
    QzListBox *ActiveList() const;
    QString ActiveTabName() const;
    // The list of the first tab whose name equals Name, both trimmed, letter case ignored.
    QzListBox *ListByName(const QString &Name);

    // Applied to every list box; assigning the current value does nothing. Turning Sorted
    // on sorts the lists at once; turning it off leaves their order as it is.
    bool Sorted() const { return m_sorted; }
    void setSorted(bool sorted);
    bool Multiselect() const { return m_multiselect; }
    void setMultiselect(bool multiselect);
    // The lists' background; the palette's window colour for text entry at first.
    QColor Color() const { return m_color; }
    void setColor(const QColor &color);

    // The user made another tab active (a click or key on the tab row, Ctrl+Tab); a change
    // made by program code does not fire it. Sender is the tabbed list.
    std::function<void(QObject *Sender)> OnTabChange;
    // A click or double click in any of the lists; Sender is the tabbed list.
    std::function<void(QObject *Sender)> OnListClick;
    std::function<void(QObject *Sender)> OnListDblClk;
    // A key press in any of the lists, as QzListBox::OnKeyPress: Sender is that list box.
    // Keys on the tab row do not fire it.
    std::function<void(QObject *Sender, QChar &Key)> OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Change();
    void applySettings();
    void applySettingsTo(QzListBox *list) const;
    static QzListBox *listOf(const QWidget *page);

    bool m_sorted = false;
    bool m_multiselect = false;
    QColor m_color;
    bool m_userChangingTab = false;
};
