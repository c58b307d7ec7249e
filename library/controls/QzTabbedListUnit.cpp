#include "QzTabbedListUnit.h"

#include "QzUtilsUnit.h"
#include "TextCompare.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// A tab row that tells its tabbed list when a change of tab comes from the user: Qt
// reports every change the same way, the ones made by program code included.
class UserInputTabBar : public QTabBar
{
public:
    // The flag is held by reference, so the tab row writes straight into the tabbed list's own
    // member.
    UserInputTabBar(bool &userChangingTab, QWidget *parent)
        : QTabBar(parent)
        , m_userChangingTab(userChangingTab)
    { }

protected:
    bool event(QEvent *event) override
    {
        // A shortcut, such as Alt with a tab's underlined letter, is not an input event to Qt, so
        // it is tested separately.
        if (event->isInputEvent() || event->type() == QEvent::Shortcut) {
            // The guard puts the former value back on every exit, so a nested guard does not clear
            // the flag too early.
            const QScopedValueRollback guard(m_userChangingTab, true);
            return QTabBar::event(event);
        }
        return QTabBar::event(event);
    }

private:
    bool &m_userChangingTab;
};

} // namespace

// ---- QzListBoxItem -----------------------------------------------------------------------

bool QzListBoxItem::operator<(const QListWidgetItem &other) const
{
    return CompareTextIgnoringCase(text(), other.text()) < 0;
}

// ---- QzListBox ---------------------------------------------------------------------------

QzListBox::QzListBox(QWidget *parent)
    : QListWidget(parent)
{
    // Qt emits clicked for the mouse alone; keyPressEvent covers moves made by key.
    connect(this, &QListWidget::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

QzListBox::~QzListBox() = default;

void QzListBox::addItem(const QString &label)
{
    // The list owns the item from here on.
    addItem(new QzListBoxItem(label));
}

void QzListBox::addItems(const QStringList &labels)
{
    for (const QString &label : labels)
        addItem(label);
}

void QzListBox::insertItem(int row, const QString &label)
{
    insertItem(row, new QzListBoxItem(label));
}

void QzListBox::insertItems(int row, const QStringList &labels)
{
    // Advancing the row keeps the labels in order: two labels inserted at row 2 land on rows 2 and
    // 3.
    for (const QString &label : labels)
        insertItem(row++, label);
}

void QzListBox::keyPressEvent(QKeyEvent *event)
{
    const int rowBefore = currentRow();
    const QString text = event->text();
    if (!text.isEmpty() && OnKeyPress) {
        QChar key = text.front();
        OnKeyPress(this, key);
        if (key.isNull()) {
            event->accept();
            return;
        }
        if (key != text.front()) {
            // The character the handler chose, with no key code of its own, so the list
            // treats it as typed text.
            QKeyEvent changed(event->type(), Qt::Key_unknown, event->modifiers(), QString(key),
                              event->isAutoRepeat(), ushort(event->count()));
            QListWidget::keyPressEvent(&changed);
            event->setAccepted(changed.isAccepted());
        } else {
            QListWidget::keyPressEvent(event);
        }
    } else {
        QListWidget::keyPressEvent(event);
    }
    if (currentRow() != rowBefore && OnClick) {
        const QScopedValueRollback byKey(m_movedByKey, true);
        OnClick(this);
    }
}

void QzListBox::setSorted(bool sorted)
{
    setSortingEnabled(sorted);
    if (sorted)
        sortItems();
}

void QzListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class goes first, so the handler sees the list after Qt has dealt with the double
    // click.
    QListWidget::mouseDoubleClickEvent(event);
    if (OnDblClick)
        OnDblClick(this);
}

// ---- QzTabbedList ------------------------------------------------------------------------

QzTabbedList::QzTabbedList(QWidget *parent)
    : QTabWidget(parent)
    , m_color(palette().color(QPalette::Base))
{
    // Qt requires the tab bar to be replaced before the first page is added.
    setTabBar(new UserInputTabBar(m_userChangingTab, this));
    connect(this, &QTabWidget::currentChanged, this, [this] {
        if (m_userChangingTab)
            Change();
    });
}

QzTabbedList::~QzTabbedList() = default;

void QzTabbedList::AddList(const QString &Caption, const QString &Name)
{
    QWidget *page = AddTabSheet(Caption, Name, this);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *list = new QzListBox(page);
    layout->addWidget(list);
    // A list added late starts with the settings made before it existed.
    applySettingsTo(list);
    list->OnClick = [this](QObject *) {
        if (OnListClick)
            OnListClick(this);
    };
    list->OnDblClick = [this](QObject *) {
        if (OnListDblClk)
            OnListDblClk(this);
    };
    list->OnKeyPress = [this](QObject *sender, QChar &key) {
        if (OnKeyPress)
            OnKeyPress(sender, key);
    };
}

QWidget *QzTabbedList::ActiveTab() const
{
    return currentWidget();
}

QzListBox *QzTabbedList::ActiveList() const
{
    return listOf(currentWidget());
}

QString QzTabbedList::ActiveTabName() const
{
    const QWidget *page = currentWidget();
    return page ? page->objectName() : QString();
}

QzListBox *QzTabbedList::ListByName(const QString &Name)
{
    return listOf(FindPageByName(Name, this));
}

void QzTabbedList::setSorted(bool sorted)
{
    if (sorted == m_sorted)
        return;
    m_sorted = sorted;
    applySettings();
}

void QzTabbedList::setMultiselect(bool multiselect)
{
    if (multiselect == m_multiselect)
        return;
    m_multiselect = multiselect;
    applySettings();
}

void QzTabbedList::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    // All three settings are applied again, so a new colour also re-sorts the lists while sorting
    // is on.
    applySettings();
}

void QzTabbedList::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Tab and Ctrl+PageDown reach the tabbed list itself; a change they make is the
    // user's.
    const QScopedValueRollback guard(m_userChangingTab, true);
    QTabWidget::keyPressEvent(event);
}

void QzTabbedList::Change()
{
    if (OnTabChange)
        OnTabChange(this);
}

void QzTabbedList::applySettings()
{
    for (int i = 0; i < count(); ++i) {
        // Pages added by other means may have no list and are skipped.
        if (QzListBox *list = listOf(widget(i)))
            applySettingsTo(list);
    }
}

void QzTabbedList::applySettingsTo(QzListBox *list) const
{
    list->setSelectionMode(m_multiselect ? QAbstractItemView::ExtendedSelection
                                         : QAbstractItemView::SingleSelection);
    list->setSorted(m_sorted);
    QPalette colours = list->palette();
    colours.setColor(QPalette::Base, m_color);
    list->setPalette(colours);
}

QzListBox *QzTabbedList::listOf(const QWidget *page)
{
    // Only a list placed directly on the page counts, as AddList places it; one nested deeper is
    // not found.
    return page ? page->findChild<QzListBox *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
