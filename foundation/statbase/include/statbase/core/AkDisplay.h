#ifndef STATBASE_AKDISPLAY_H
#define STATBASE_AKDISPLAY_H

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Labelled, human-readable diagnostic dumps written to one process-wide output stream
// (standard output unless SetOutStream changes it). Every line is written as a line break
// followed by the text, and the stream is flushed after each piece.
namespace AkDisplay_820 {

void SetOutStream(std::ostream& s);
std::ostream* GetOutStream();

// n line breaks (each flushed), then the text, then a flush. A null text writes nothing.
void DisplayText(long const& n, char const* text);
void DisplayText(long const& n, std::string const& text);

void DisplayB(std::string label, bool v);
void DisplayI(std::string label, int v);
void DisplayD(std::string label, double v);
void DisplayDF(std::string label, double v);
void DisplayS(std::string label, std::string v);
void DisplayTimeStamp(std::string label);

void DisplayDA(std::string label, double const* a, int n, bool withSize);
void DisplayDAS(double const* a, int n);
void DisplayDV(std::string label, std::vector<double> const& v, bool onePerLine);
void DisplayIV(std::string label, std::vector<int> const& v);
void DisplayUV(std::string label, std::vector<unsigned int> const& v);
void DisplayBV(std::string label, std::vector<bool> const& v);
void DisplaySV(std::string label, std::vector<std::string> const& v);
void DisplayVPD(std::string label, std::vector<std::pair<double, double>> const& v);
void DisplayVPDI(std::string label, std::vector<std::pair<double, int>> const& v);
void DisplayVPII(std::string label, std::vector<std::pair<int, int>> const& v);

void DisplayDVV(std::string label, std::vector<std::vector<double>> const& v, bool onePerLine);
void DisplaySVV(std::string label, std::vector<std::vector<std::string>> const& v);
void DisplayBVV(std::string label, std::vector<std::vector<bool>> const& rows,
                std::string const& falseText, std::string const& trueText);

void DisplayIIM(std::string label, std::map<int, int> const& m);
void DisplayVIM(std::string label, std::map<int, int> const& m);
void DisplayDDM(std::string label, std::map<double, double> const& m);
void DisplaySLDM(std::string label, std::map<std::vector<std::string>, double> const& m);
void DisplayIntVecDVecMap(std::string label, std::map<std::vector<int>, std::vector<double>> const& m);
void DisplayIntVecIntMap(std::string label, std::map<std::vector<int>, int> const& m);

// Packed lower triangles: row i holds i + 1 values and starts at element i(i+1)/2.
void DisplayDVTR(std::string label, std::vector<double> const& v, int nRows);
void DisplayDVTRS(std::vector<double> const& v, int nRows);

} // namespace AkDisplay_820

#endif
