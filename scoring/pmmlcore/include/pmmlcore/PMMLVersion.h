#ifndef PMMLCORE_PMMLVERSION_H
#define PMMLCORE_PMMLVERSION_H

#include <string>

namespace AkVelmoraScore_820 {

/// The numbers of a PMML "version" text: "4.1" is 4, 1 and 0; "4.4.1" is 4, 4 and 1.
struct PMMLVersion {
    long major = 0;
    long minor = 0;
    long revision = 0;
};

/// The vocabulary a PMML version names: the 3.x vocabulary ("3.0", "3.1", "3.2", each also
/// with a revision), the 4.x vocabulary (every "4.n" and "4.n.m": a later 4 version or a
/// revision only adds to what 4.1 has), or one the suite does not know (any other text, also
/// an earlier or later major version). This is the one list of versions every plug-in reads.
enum PMMLVersionClass : int { kPMMLVersionUnknown = 0, kPMMLVersion3 = 3, kPMMLVersion4 = 4 };

/// Reads a PMML "version" text as text, never as a number: two or three whole numbers of
/// decimal digits joined by dots ("4.1", "4.10", "4.4.1"). False, with `version` left as it
/// was, for any other text: empty, one number ("4"), an empty part ("4.", "4..1"), a sign, a
/// space, a letter ("4.1a", " 4.1", "4.x") or four parts. Every reader of the PMML version in
/// the scoring core, its plug-ins and the front end reads it through this.
bool ReadPMMLVersion(const std::string& text, PMMLVersion& version);

/// The vocabulary class of a PMML "version" text (see PMMLVersionClass); kPMMLVersionUnknown
/// for a text that ReadPMMLVersion does not read.
PMMLVersionClass ClassifyPMMLVersion(const std::string& text);

/// True for a PMML "version" text of a vocabulary the suite knows ("3.0", "3.2", "4.1",
/// "4.4.1"; see ClassifyPMMLVersion): the versions that have derived fields. False for any
/// other text.
bool IsPMMLVersion3Or4(const std::string& text);

/// True for a PMML "version" text above 4.1 ("4.2", "4.4", "4.4.1", "5.0"); false for 4.1 and
/// earlier and for a text that is no version.
bool IsVersionAbove41(const std::string& version);

/// True for a PMML "version" text of 4.1 or later ("4.1", "4.1.1", "4.4.1", "5.0"); false for an
/// earlier version and for a text that is no version.
bool IsVersionAtLeast41(const std::string& version);

/// Orders two versions by their major, minor and revision numbers: negative, 0 or positive as
/// `a` is earlier than, the same as or later than `b` ("4.0" and "4.0.0" are the same).
int ComparePMMLVersions(const PMMLVersion& a, const PMMLVersion& b);

} // namespace AkVelmoraScore_820

#endif
