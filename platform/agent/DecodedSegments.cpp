/*
 * Copies a decoder's segment list into plain values and adds up acoustic scores over a range of
 * frames, so that two decodings can be compared over the same stretch.
 */
#include "platform/agent/DecodedSegments.h"

#include <pocketsphinx.h>

#include <algorithm>
#include <cstring>

namespace nb {

namespace {
// Silence, noise and breath marks of the decoders, and empty links.
bool isFiller(const char* word)
{
    return !word || !*word || std::strchr("<[+(", word[0]) || std::strcmp(word, "SIL") == 0;
}
} // namespace

QList<DecodedSegment> decodedSegments(ps_decoder_t* decoder)
{
    QList<DecodedSegment> out;
    for (ps_seg_t* seg = ps_seg_iter(decoder); seg; seg = ps_seg_next(seg)) {
        int sf = 0, ef = 0;
        int32 ascr = 0, lscr = 0, lback = 0;
        ps_seg_frames(seg, &sf, &ef);
        ps_seg_prob(seg, &ascr, &lscr, &lback);
        if (ef >= sf)
            out.append({isFiller(ps_seg_word(seg)), sf, ef, double(ascr)});
    }
    return out;
}

double scoreOver(const QList<DecodedSegment>& segments, int first, int last)
{
    double score = 0;
    for (const DecodedSegment& s : segments) {
        const int overlap = std::min(s.last, last) - std::max(s.first, first) + 1;
        // Both ends are inclusive. A segment over frames 10 to 19 scoring -200, asked for 15 to
        // 30, overlaps by 5 of its 10 frames and adds -100.
        if (overlap > 0)
            score += s.score * overlap / (s.last - s.first + 1);
    }
    return score;
}

} // namespace nb
