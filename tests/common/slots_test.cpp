/*
 * Pins the virtual table layout of kvl::ComIF, so code that calls its methods by table position
 * keeps finding each one. slotOf reads a method's slot index out of its pointer-to-member value.
 * The parameterised suite compares each of the 49 methods with its fixed index from 0 to 48, and a
 * size check confirms the class carries nothing but its one table pointer.
 */
#include "CommonInterface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>

namespace {

// The position of a virtual function in the table, read from the Itanium C++ ABI form of a
// pointer to member (table offset + 1), so a reordered or inserted declaration is caught.
template <class F> std::ptrdiff_t slotOf(F member)
{
    // Itanium layout of a pointer to member function: ptr holds the function address, or for a
    // virtual function its byte offset in the table plus one, and adj holds the this-adjustment.
    struct
    {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } rep;
    // Compilation fails on a target where a pointer to member is not this two-word pair.
    static_assert(sizeof(member) == sizeof(rep));
    std::memcpy(&rep, &member, sizeof rep);
    // An even ptr is a plain function address; -1 matches no expected slot, so a method that
    // stopped being virtual fails its case.
    if ((rep.ptr & 1) == 0)
        return -1; // not virtual
    // Removes the +1 and divides by the pointer size: slot 3 on a 64-bit target has offset 24,
    // stored as 25, giving (25 - 1) / 8 = 3.
    return static_cast<std::ptrdiff_t>((rep.ptr - 1) / sizeof(void *));
}

// A method's name for the test name, its measured slot and its required slot.
struct Slot
{
    const char *name;
    std::ptrdiff_t actual;
    std::ptrdiff_t expected;
};

std::ostream &operator<<(std::ostream &os, const Slot &s)
{
    return os << s.name;
}

class SlotOrderTest : public testing::TestWithParam<Slot>
{
};

TEST_P(SlotOrderTest, SitsAtItsFixedPosition)
{
    EXPECT_EQ(GetParam().actual, GetParam().expected);
}

// The table runs from 0 to 48 without gaps, with Reserved36 holding index 36; the name generator
// turns each method name into a test name.
INSTANTIATE_TEST_SUITE_P(
    ComIF, SlotOrderTest,
    testing::Values(Slot{"QueryInterface", slotOf(&kvl::ComIF::QueryInterface), 0},
                    Slot{"AddRef", slotOf(&kvl::ComIF::AddRef), 1},
                    Slot{"Release", slotOf(&kvl::ComIF::Release), 2},
                    Slot{"Setstring", slotOf(&kvl::ComIF::Setstring), 3},
                    Slot{"Getstring", slotOf(&kvl::ComIF::Getstring), 4},
                    Slot{"SetUserRole", slotOf(&kvl::ComIF::SetUserRole), 5},
                    Slot{"GetUserRole", slotOf(&kvl::ComIF::GetUserRole), 6},
                    Slot{"SetKVLID", slotOf(&kvl::ComIF::SetKVLID), 7},
                    Slot{"GetKVLID", slotOf(&kvl::ComIF::GetKVLID), 8},
                    Slot{"SetSYDWID", slotOf(&kvl::ComIF::SetSYDWID), 9},
                    Slot{"GetSYDWID", slotOf(&kvl::ComIF::GetSYDWID), 10},
                    Slot{"SetCSDWID", slotOf(&kvl::ComIF::SetCSDWID), 11},
                    Slot{"GetCSDWID", slotOf(&kvl::ComIF::GetCSDWID), 12},
                    Slot{"SetCSDWBH", slotOf(&kvl::ComIF::SetCSDWBH), 13},
                    Slot{"GetCSDWBH", slotOf(&kvl::ComIF::GetCSDWBH), 14},
                    Slot{"SetCSDWBHB", slotOf(&kvl::ComIF::SetCSDWBHB), 15},
                    Slot{"GetCSDWBHB", slotOf(&kvl::ComIF::GetCSDWBHB), 16},
                    Slot{"SetCSDWBHE", slotOf(&kvl::ComIF::SetCSDWBHE), 17},
                    Slot{"GetCSDWBHE", slotOf(&kvl::ComIF::GetCSDWBHE), 18},
                    Slot{"SetBSXMLB", slotOf(&kvl::ComIF::SetBSXMLB), 19},
                    Slot{"GetBSXMLB", slotOf(&kvl::ComIF::GetBSXMLB), 20},
                    Slot{"SetFontSize", slotOf(&kvl::ComIF::SetFontSize), 21},
                    Slot{"GetFontSize", slotOf(&kvl::ComIF::GetFontSize), 22},
                    Slot{"SetBHSize", slotOf(&kvl::ComIF::SetBHSize), 23},
                    Slot{"GetBHSize", slotOf(&kvl::ComIF::GetBHSize), 24},
                    Slot{"SetIFOk", slotOf(&kvl::ComIF::SetIFOk), 25},
                    Slot{"GetIFOk", slotOf(&kvl::ComIF::GetIFOk), 26},
                    Slot{"SetIFBM", slotOf(&kvl::ComIF::SetIFBM), 27},
                    Slot{"GetIFBM", slotOf(&kvl::ComIF::GetIFBM), 28},
                    Slot{"StrToMStr", slotOf(&kvl::ComIF::StrToMStr), 29},
                    Slot{"MStrToStr", slotOf(&kvl::ComIF::MStrToStr), 30},
                    Slot{"GetSXsql1", slotOf(&kvl::ComIF::GetSXsql1), 31},
                    Slot{"SCTS", slotOf(&kvl::ComIF::SCTS), 32},
                    Slot{"BscjToInt1", slotOf(&kvl::ComIF::BscjToInt1), 33},
                    Slot{"BscjToInt2", slotOf(&kvl::ComIF::BscjToInt2), 34},
                    Slot{"S_TO_D", slotOf(&kvl::ComIF::S_TO_D), 35},
                    Slot{"Reserved36", slotOf(&kvl::ComIF::Reserved36), 36},
                    Slot{"bp_Data_cx", slotOf(&kvl::ComIF::bp_Data_cx), 37},
                    Slot{"if_ksbm", slotOf(&kvl::ComIF::if_ksbm), 38},
                    Slot{"GetMessage", slotOf(&kvl::ComIF::GetMessage), 39},
                    Slot{"DIS_Message", slotOf(&kvl::ComIF::DIS_Message), 40},
                    Slot{"AddComboBoxItem", slotOf(&kvl::ComIF::AddComboBoxItem), 41},
                    Slot{"FeildChanged", slotOf(&kvl::ComIF::FeildChanged), 42},
                    Slot{"GridEditChanged", slotOf(&kvl::ComIF::GridEditChanged), 43},
                    Slot{"ClearIndex", slotOf(&kvl::ComIF::ClearIndex), 44},
                    Slot{"BSCJPX", slotOf(&kvl::ComIF::BSCJPX), 45},
                    Slot{"SetBSCJMC", slotOf(&kvl::ComIF::SetBSCJMC), 46},
                    Slot{"EncrypMDB", slotOf(&kvl::ComIF::EncrypMDB), 47},
                    Slot{"uncrypMDB", slotOf(&kvl::ComIF::uncrypMDB), 48}),
    [](const auto &info) { return std::string(info.param.name); });

// Any data member would make the object larger than the table pointer alone.
TEST(SlotOrder, TheTableHoldsNothingElse)
{
    // One pointer per slot: a class made only of the 49 slots has one table pointer.
    EXPECT_EQ(sizeof(kvl::ComIF), sizeof(void *));
}

} // namespace
