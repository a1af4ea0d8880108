#pragma once
#include <QList>

struct ps_decoder_s;

namespace nb {

// What a PocketSphinx decoder heard in its last utterance, word (or phone)
// by word, with the frames each covers and how well the sound fits it.
struct DecodedSegment
{
    bool filler;     // silence, noise, breath or an empty link
    int first, last; // frames, inclusive
    double score;    // acoustic
};

QList<DecodedSegment> decodedSegments(ps_decoder_s* decoder);
// Acoustic score over frames first..last, segments partly inside counted
// in proportion.
double scoreOver(const QList<DecodedSegment>& segments, int first, int last);

} // namespace nb
