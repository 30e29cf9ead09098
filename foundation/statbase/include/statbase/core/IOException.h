#ifndef STATBASE_IOEXCEPTION_H
#define STATBASE_IOEXCEPTION_H

namespace AkXML_820 {

// Raised by the savexml reader of a class when the document does not hold the object it
// expects. The reader first writes "Failure reading <class>!" to the standard error stream,
// then throws a newly created IOException by pointer: the catcher deletes it.
// Deliberately empty and not derived from std::exception.
class IOException {
public:
    IOException() = default;
    virtual ~IOException() = default;
};

} // namespace AkXML_820

#endif
