/*
 * Checks a keyed list of object pointers, above all who frees an object and when. Objects enter
 * through Add and leave through Extract, which hands them back alive, or through Delete and Clear,
 * which free them; destroying the list frees nothing. Probe objects raise a shared counter in
 * their destructor, so a test can tell these ways out apart. Keys are compared trimmed and without
 * letter case, and positions follow the order of insertion.
 */
#include "QzObjectMasterListUnit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// An object that tells when it is freed, so the tests can see who frees what.
class Probe : public Object
{
public:
    explicit Probe(int *freed = nullptr)
        : m_freed(freed)
    { }
    ~Probe() override
    {
        // Some probes live on the stack and are made without a counter, so null has to be allowed.
        if (m_freed)
            ++*m_freed;
    }

    int value = 0;

private:
    // Not owned. The tests declare the counter ahead of the probes that use it, so it is still
    // there when the last of them is destroyed.
    int *m_freed;
};

// Adds a new probe that the list then owns (freed by Delete or Clear).
Probe *addOwnedProbe(QzObjectMasterList &list, const QString &key, int *freed)
{
    // The unique_ptr holds the probe until Add has returned, so a raise on a duplicate key frees
    // it rather than leaking it. After the release, the list holds the pointer that Delete or
    // Clear will free.
    auto probe = std::make_unique<Probe>(freed);
    list.Add(key, probe.get());
    return probe.release();
}

// Runs the action and returns the message of the list's own error. Other exception types pass
// through and fail the test, and the marker text shows up in the comparison when nothing is
// raised.
QString messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const QzObjectMasterListError &error) {
        return error.Message;
    }
    return QStringLiteral("<nothing raised>");
}

TEST(QzObjectMasterList, KeysMatchWithoutLetterCaseOrSurroundingBlanks)
{
    // The probes are declared after the list and so are destroyed before it. That works because
    // the list leaves its objects alone when it goes.
    QzObjectMasterList list;
    Probe padded;
    Probe plain;
    list.Add(QStringLiteral("  Customers\t"), &padded);
    list.Add(QStringLiteral("orders"), &plain);

    struct Case
    {
        const char *key;
        Object *expected;
    };
    const Case cases[] = {
        {"Customers", &padded},   {"CUSTOMERS", &padded}, {" customers ", &padded},
        {"\r\nOrders\n", &plain}, {"ORDERS", &plain},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        Object *found = nullptr;
        EXPECT_TRUE(list.Find(QString::fromLatin1(c.key), found));
        EXPECT_EQ(found, c.expected);
        EXPECT_TRUE(list.Exists(QString::fromLatin1(c.key)));
    }
    EXPECT_EQ(list.IndexOf(QStringLiteral(" ORDERS ")), 1);
    // A key has to match as a whole: neither a prefix nor a longer text will do.
    EXPECT_EQ(list.IndexOf(QStringLiteral("Cust")), -1);
    EXPECT_FALSE(list.Exists(QStringLiteral("Customers2")));
}

TEST(QzObjectMasterList, DuplicateKeyRaisesWithTheKeyAsPassedAndChangesNothing)
{
    QzObjectMasterList list;
    Probe first;
    Probe second;
    list.Add(QStringLiteral("Alpha"), &first);

    // Two blanks follow the colon, one from the message and one from the key, which is reported
    // untrimmed.
    EXPECT_EQ(messageOf([&] { list.Add(QStringLiteral(" ALPHA "), &second); }),
              QStringLiteral("Duplicate key:  ALPHA "));
    EXPECT_EQ(messageOf([&] { list.Add(QStringLiteral("alpha"), &second); }),
              QStringLiteral("Duplicate key: alpha"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0), &first);
}

TEST(QzObjectMasterList, DuplicateKeyIsAQzException)
{
    QzObjectMasterList list;
    Probe probe;
    list.Add(QStringLiteral("x"), &probe);
    EXPECT_THROW(list.Add(QStringLiteral("X"), &probe), QzException);
}

TEST(QzObjectMasterList, ItemsFollowInsertionOrderAndCloseUpOnDelete)
{
    int freed = 0;
    QzObjectMasterList list;
    Probe *zulu = addOwnedProbe(list, QStringLiteral("zulu"), &freed);
    Probe *alpha = addOwnedProbe(list, QStringLiteral("alpha"), &freed);
    // Owned by the test, since Extract takes it out of the list before Clear could free it.
    auto mike = std::make_unique<Probe>(&freed);
    list.Add(QStringLiteral("mike"), mike.get());

    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(0), zulu);
    EXPECT_EQ(list.Items(1), alpha);
    EXPECT_EQ(list.Items(2), mike.get());

    EXPECT_TRUE(list.Delete(QStringLiteral("ZULU")));
    EXPECT_EQ(freed, 1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0), alpha);
    // It was at 2 until zulu left the front.
    EXPECT_EQ(list.IndexOf(QStringLiteral("mike")), 1);

    Object *extracted = nullptr;
    EXPECT_TRUE(list.Extract(QStringLiteral("Mike"), extracted));
    EXPECT_EQ(extracted, mike.get());
    list.Clear();
    // Delete freed zulu and Clear freed alpha; mike is freed later by its unique_ptr.
    EXPECT_EQ(freed, 2);
}

TEST(QzObjectMasterList, BadIndexRaisesWithTheIndex)
{
    QzObjectMasterList list;
    Probe probe;
    list.Add(QStringLiteral("only"), &probe);

    struct Case
    {
        int index;
        const char *message;
    };
    // One past the end, one below zero and one far outside, for a list whose single valid index is
    // 0.
    const Case cases[] = {{1, "Bad index 1"}, {-1, "Bad index -1"}, {1000, "Bad index 1000"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(messageOf([&] { list.Items(c.index); }), QString::fromLatin1(c.message));
    }
    EXPECT_EQ(messageOf([] { QzObjectMasterList().Items(0); }), QStringLiteral("Bad index 0"));
}

TEST(QzObjectMasterList, ExtractHandsTheObjectBackAlive)
{
    int freed = 0;
    auto probe = std::make_unique<Probe>(&freed);
    probe->value = 42;
    QzObjectMasterList list;
    list.Add(QStringLiteral("kept"), probe.get());

    Object *obj = nullptr;
    // Extract drops the entry without freeing the object, so the unique_ptr stays the owner and
    // nothing is freed twice.
    ASSERT_TRUE(list.Extract(QStringLiteral(" KEPT"), obj));
    EXPECT_EQ(obj, probe.get());
    EXPECT_EQ(static_cast<Probe *>(obj)->value, 42);
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.Exists(QStringLiteral("kept")));
    // The key is free again.
    list.Add(QStringLiteral("kept"), probe.get());
    EXPECT_EQ(list.Count(), 1);
}

TEST(QzObjectMasterList, AbsentKeysAnswerWithoutRaisingOrTouchingTheOutput)
{
    QzObjectMasterList list;
    Probe present;
    list.Add(QStringLiteral("present"), &present);

    // A known address in the output variable shows whether a failed lookup writes to it. Starting
    // from null would hide a lookup that resets it to null.
    Probe sentinel;
    Object *obj = &sentinel;
    EXPECT_FALSE(list.Find(QStringLiteral("absent"), obj));
    EXPECT_EQ(obj, &sentinel);
    EXPECT_FALSE(list.Extract(QStringLiteral("absent"), obj));
    EXPECT_EQ(obj, &sentinel);
    EXPECT_FALSE(list.Delete(QStringLiteral("absent")));
    EXPECT_FALSE(list.Exists(QStringLiteral("absent")));
    EXPECT_EQ(list.IndexOf(QStringLiteral("absent")), -1);
    EXPECT_EQ(list.Count(), 1);
}

TEST(QzObjectMasterList, ClearFreesEveryObjectAndEmptiesTheList)
{
    int freed = 0;
    QzObjectMasterList list;
    for (const char *key : {"a", "b", "c"})
        addOwnedProbe(list, QString::fromLatin1(key), &freed);
    list.Clear();
    EXPECT_EQ(freed, 3);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.Exists(QStringLiteral("a")));
}

TEST(QzObjectMasterList, DestroyingTheListLeavesItsObjectsAlive)
{
    int freed = 0;
    auto first = std::make_unique<Probe>(&freed);
    auto second = std::make_unique<Probe>(&freed);
    {
        QzObjectMasterList list;
        list.Add(QStringLiteral("first"), first.get());
        list.Add(QStringLiteral("second"), second.get());
    }
    // Had the list freed them, the unique_ptrs would free them a second time.
    EXPECT_EQ(freed, 0);
    first->value = 1; // still a live object
    EXPECT_EQ(first->value, 1);
}

// A descendant that counts what leaves it: Delete must come through its Extract.
class RecyclingList : public QzObjectMasterList
{
public:
    // Counts successful extractions, and passes the base result on so that Delete learns whether
    // there is an object to free.
    bool Extract(const QString &key, Object *&obj) override
    {
        const bool found = QzObjectMasterList::Extract(key, obj);
        if (found)
            ++extracted;
        return found;
    }

    int extracted = 0;
};

TEST(QzObjectMasterList, DeleteUsesAnOverriddenExtract)
{
    int freed = 0;
    RecyclingList list;
    addOwnedProbe(list, QStringLiteral("one"), &freed);
    // Calling through the base type shows that Delete reaches the override by virtual dispatch: a
    // direct call to the base Extract would leave the count at 0.
    QzObjectMasterList &base = list;
    EXPECT_TRUE(base.Delete(QStringLiteral("ONE")));
    EXPECT_EQ(list.extracted, 1);
    EXPECT_EQ(freed, 1);
    EXPECT_FALSE(base.Delete(QStringLiteral("one")));
    EXPECT_EQ(list.extracted, 1);
}

} // namespace
