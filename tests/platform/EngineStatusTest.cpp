/*
 * Checks the texts of engine statuses and the record of the last failure. A failure stores its
 * status with a message; asking for that status gives the stored message, while other statuses get
 * their general text. Raising an error from a status follows the same rule, and success raises
 * nothing.
 */
#include "EngineStatus.h"

#include "Exception.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineStatusTest, EachStatusHasItsText)
{
    // Statuses outside the engine's list are shown by their number in hexadecimal, as the
    // list writes them: 0x0010 would be "16" in decimal, 0x7FFF "32767".
    const std::pair<quint16, const char *> cases[] = {
        {EngineStatus::Ok, "Success"},
        {EngineStatus::EndOfList, "At the end of the list"},
        {EngineStatus::LoginFailed, "Invalid user name or password"},
        {EngineStatus::TransactionFailed, "The transaction could not be completed"},
        {0x0010, "Engine error 10"},
        {0x0ABC, "Engine error ABC"},
        {0x7FFF, "Engine error 7FFF"},
        {0xFFFF, "Engine error FFFF"},
    };
    for (const auto &[status, text] : cases)
        EXPECT_EQ(engineStatusText(status), text) << "status " << status;
}

TEST(EngineStatusTest, TheLastFailuresOwnMessageServesOnlyItsStatus)
{
    // The stored message stays in place for the rest of the test, so the later lookups show that
    // it does not leak into other statuses.
    setLastEngineError(EngineStatus::StatementFailed, "near \"SELEC\": syntax error");
    EXPECT_EQ(lastEngineStatus(), EngineStatus::StatementFailed);
    EXPECT_EQ(engineErrorMessage(EngineStatus::StatementFailed), "near \"SELEC\": syntax error");
    EXPECT_EQ(engineErrorMessage(EngineStatus::FetchFailed), "The rows could not be read");
    EXPECT_EQ(engineErrorMessage(0x0ABC), "Engine error ABC");

    try {
        checkEngineStatus(0x0ABC);
        // FAIL leaves the test at once if nothing was thrown.
        FAIL() << "no error raised";
    } catch (const EDBEngineError &error) {
        EXPECT_EQ(error.errorCode(), 0x0ABC);
        EXPECT_EQ(error.Message, "Engine error ABC");
    }
    EXPECT_NO_THROW(checkEngineStatus(EngineStatus::Ok));
}

} // namespace
