#ifndef NEURALFIT_IOEXCEPTION_H
#define NEURALFIT_IOEXCEPTION_H

namespace AkNeural_820 {

/// Raised by every binary and savexml reader of a saved training state of the builder, after
/// it wrote its "Error reading <class>!" or "Failure reading <class>!" line to the standard
/// error stream. Thrown by pointer to a newly created object: the catcher deletes it. The
/// restore entry points catch it and answer a status; it never leaves the library.
class IOException {
public:
    IOException() {}
    ~IOException() {}
};

} // namespace AkNeural_820

#endif
