#ifndef SVMEVAL_SVMMODELDATA_H
#define SVMEVAL_SVMMODELDATA_H

#include "svmeval/SVMConst.h"
#include "svmeval/SVMDataCase.h"

#include <map>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// The passive data of a support vector machine model as the translator reads it: the function,
/// the classification method, the target's category count, the input field names, the vector
/// dictionary, the machines and the kernel. Owns the vector instances and the machines.
class SVMModelData {
public:
    /// The vendor probability extension of one machine: for classification the response and
    /// non-response category indices and the sigmoid's slope A and offset B (the standard
    /// deviation then system-missing); for regression the standard deviation of the Laplace
    /// residual distribution (A and B system-missing).
    struct ST_MACHINEEXTENSION {
        double stdDev;
        int responseIndex;
        int nonResponseIndex;
        double paramA;
        double paramB;
    };

    /// One support vector machine: f(x) = absoluteValue + Σ coefficients[i]·K(x, supportVectors[i]).
    struct ST_SUPPORTVECTORMACHINE {
        ST_SUPPORTVECTORMACHINE() = default;
        ST_SUPPORTVECTORMACHINE(const ST_SUPPORTVECTORMACHINE&) = delete;
        ST_SUPPORTVECTORMACHINE& operator=(const ST_SUPPORTVECTORMACHINE&) = delete;
        /// Deletes the extension record.
        virtual ~ST_SUPPORTVECTORMACHINE();

        /// Position of "targetCategory" among the target's category values; -1 when not read.
        int targetCategoryIndex = -1;
        /// Position of "alternateTargetCategory"; -1 when not read.
        int alternateCategoryIndex = -1;
        /// Discrimination boundary of the threshold rule.
        double threshold = 0.0;
        /// The bias b.
        double absoluteValue = 0.0;
        std::vector<double> coefficients;
        /// Parallel to coefficients; the vector dictionary owns the instances.
        std::vector<AkSVM_700::SVMDataCase*> supportVectors;
        /// The vendor probability extension, owned; null when the machine has none.
        ST_MACHINEEXTENSION* extension = nullptr;
    };

    using VectorDictionary = std::map<std::string, AkSVM_700::SVMDataCase*>;

    SVMModelData() = default;
    SVMModelData(const SVMModelData&) = delete;
    SVMModelData& operator=(const SVMModelData&) = delete;
    /// Deletes every vector instance and every machine.
    virtual ~SVMModelData();

    /// True for classification, false for regression.
    void SetFunctionName(bool classification) { fClassification = classification; }
    bool IsClassification() const { return fClassification; }

    /// The model's "threshold", used by every machine without its own.
    void SetDefThreshold(double threshold) { fDefThreshold = threshold; }
    double GetDefThreshold() const { return fDefThreshold; }

    /// True for one-against-all (the default), false for one-against-one.
    void SetClassificationMethod(bool oneAgainstAll) { fOneAgainstAll = oneAgainstAll; }
    bool IsClassOneAgainstAll() const { return fOneAgainstAll; }
    bool IsClassOneAgainstOne() const { return !fOneAgainstAll; }

    /// Stores the number of target categories when it is above 0; otherwise changes nothing.
    void SetCateNumOfTarget(int count) {
        if (count > 0) fCateNum = count;
    }
    /// 1 until set.
    int GetCateNumOfTarget() const { return fCateNum; }
    bool IsBinaryClassification() const { return fCateNum == 2; }
    bool IsMultiClassClassification() const { return fCateNum > 2; }

    /// Replaces the input field names; an empty list changes nothing.
    void SetFieldRefNames(const std::vector<std::string>& names) {
        if (!names.empty()) fvFieldRefNames = names;
    }
    const std::vector<std::string>& GetFieldRefNames() const { return fvFieldRefNames; }

    /// Enters a vector instance under id with 1-based document indices (stored 0-based); empty
    /// indices enter the zero vector. Does nothing for an empty id, vectors of different length
    /// or an id already present (the first instance stays).
    void AddVectorInstance(const std::string& id, const std::vector<int>& indices, const std::vector<double>& values);
    /// The instance of id; null for an empty id or an id not held.
    AkSVM_700::SVMDataCase* GetVectorInstance(const std::string& id) const;
    const VectorDictionary& GetVectorDictionary() const { return fVectorDictionary; }

    /// Appends a machine and takes ownership of it (null is ignored).
    void AddSupportVectorMachine(ST_SUPPORTVECTORMACHINE* machine);
    const std::vector<ST_SUPPORTVECTORMACHINE*>& GetSupportVectorMachines() const { return fvMachines; }

    void SetSVMKernelType(const SVMConst::KernelFunctionType& type) { fKernelType = type; }
    SVMConst::KernelFunctionType GetSVMKernelType() const { return fKernelType; }
    void SetSVMKernelTypeGamma(double gamma) { fGamma = gamma; }
    double GetSVMKernelTypeGamma() const { return fGamma; }
    void SetSVMKernelTypeCoef0(double coef0) { fCoef0 = coef0; }
    double GetSVMKernelTypeCoef0() const { return fCoef0; }
    void SetSVMKernelTypeDegree(double degree) { fDegree = degree; }
    double GetSVMKernelTypeDegree() const { return fDegree; }

    /// Whether the machines carry the vendor probability extension.
    void SetVORNExtension(bool on) { fVORNExtension = on; }
    bool IsVORNExtension() const { return fVORNExtension; }
    /// Whether probability output is wanted.
    void SetAppendProbability(bool on) { fAppendProbability = on; }
    bool IsAppendProbability() const { return fAppendProbability; }

private:
    bool fClassification = false;
    double fDefThreshold = 0.0;
    bool fOneAgainstAll = true;
    int fCateNum = 1;
    std::vector<std::string> fvFieldRefNames;
    VectorDictionary fVectorDictionary;
    std::vector<ST_SUPPORTVECTORMACHINE*> fvMachines;
    SVMConst::KernelFunctionType fKernelType = SVMConst::KFT_LINEAR;
    double fGamma = SVMConst::kDefaultGamma;
    double fCoef0 = SVMConst::kDefaultCoef0;
    double fDegree = SVMConst::kDefaultDegree;
    bool fVORNExtension = false;
    bool fAppendProbability = false;
};

} // namespace AkVelmoraScore_820

#endif
