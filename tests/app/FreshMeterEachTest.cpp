// Beats per bar is one process-wide setting that opening songs and the device's
// state change. Every window test starts in 4/4, as the program does, whatever
// meter the test before it left behind.
#include "notation/ChordRow.h"

#include <gtest/gtest.h>

namespace
{
class FreshMeterEachTest : public testing::EmptyTestEventListener
{
    void OnTestStart (const testing::TestInfo&) override { plexa::setBeatsPerBar (4); }
};

const bool installed = []
{
    testing::UnitTest::GetInstance()->listeners().Append (new FreshMeterEachTest());
    return true;
}();
} // namespace
