#ifndef NEURALFIT_INNSTOPRULES_H
#define NEURALFIT_INNSTOPRULES_H

#include <fstream>
#include <ostream>

namespace AkNeural_820 {

/// The thresholds that end the training of a network, saved with its settings.
class INNStopRules {
public:
    virtual ~INNStopRules() {}

    /// The binary record; bytes written.
    virtual int WriteObject(std::fstream& out) const = 0;
    /// Reads it back; bytes read. A wrong tag writes "Error reading <class>!" to the standard
    /// error stream and throws a new IOException.
    virtual int ReadObject(std::fstream& in) = 0;
    /// The savexml object at its fixed depth; lines written.
    virtual int WriteObjectXML(std::ostream& out) const = 0;
    /// Reads it back; any failure writes "Failure reading <class>!" and throws.
    virtual int ReadObjectXML(std::ifstream& in) = 0;
    virtual void Display(std::ostream& out) const = 0;
};

} // namespace AkNeural_820

#endif
