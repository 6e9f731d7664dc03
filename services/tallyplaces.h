#pragma once

#include <QString>

// The place columns of team tally tables 1 and 2, as the tally form shows them and the report
// library prints them: at most ten, "第一名" to "第十名", over the fields FN_d1ms to FN_d10ms.
namespace kvl {

inline constexpr int TallyPlaceColumns = 10;

// The caption of place column `place`, 1 to TallyPlaceColumns.
inline QString tallyPlaceCaption(int place)
{
    static constexpr const char16_t *Captions[TallyPlaceColumns] = {
        u"第一名", u"第二名", u"第三名", u"第四名", u"第五名",
        u"第六名", u"第七名", u"第八名", u"第九名", u"第十名"};
    return QString::fromUtf16(Captions[place - 1]);
}

// The field of place column `place`, 1 to TallyPlaceColumns.
inline QString tallyPlaceField(int place)
{
    return QStringLiteral("FN_d%1ms").arg(place);
}

} // namespace kvl
