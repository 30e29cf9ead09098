#!/usr/bin/python3
# Prints the reference numbers that the regression example's test (examples/CMakeLists.txt)
# looks for in its output on testdata/iris.csv:
#  - statsmodels' MNLogit(method="newton") of Species ~ Sepal.Length with virginica as the
#    reference category: estimates and standard errors per non-reference species;
#  - R's lm(Sepal.Length ~ Species * Petal.Width) with virginica as the reference level
#    (run through Rscript): estimates, standard errors, t values and R-square;
#  - for records 1, 51 and 101 (the records the example prints of its round trips), the fitted
#    values of the linear model and the most probable species with its probability of the
#    logistic model (the example scores them back from its documents).
# Run with Debian's python3 (python3-statsmodels) and r-base-core.
import os
import subprocess

import pandas as pd
import statsmodels.api as sm

# Paths are relative to the repository root, found from this script's own location.
os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

d = pd.read_csv("testdata/iris.csv")
y = d.Species.map({"virginica": 0, "setosa": 1, "versicolor": 2})
fit = sm.MNLogit(y, sm.add_constant(d[["Sepal.Length"]])).fit(method="newton", disp=0, tol=1e-14, maxiter=200)
print("MNLogit estimates (columns setosa, versicolor):")
print(fit.params.to_string(float_format="%.6f"))
print("MNLogit standard errors:")
print(fit.bse.to_string(float_format="%.6f"))
print("McFadden %.6f" % fit.prsquared)
names = {0: "virginica", 1: "setosa", 2: "versicolor"}
probabilities = fit.predict(sm.add_constant(d[["Sepal.Length"]]))
print("MNLogit most probable species of records 1, 51 and 101:")
for i in (0, 50, 100):
    k = int(probabilities.iloc[i].values.argmax())
    print("%d %s %.6f" % (i + 1, names[k], probabilities.iloc[i].values[k]))

subprocess.run(["Rscript", "-e",
                'd <- read.csv("testdata/iris.csv", stringsAsFactors = TRUE);'
                'd$Species <- relevel(d$Species, "virginica");'
                'f <- lm(Sepal.Length ~ Species * Petal.Width, d);'
                'print(round(summary(f)$coefficients[, 1:3], 6)); cat("R-square", round(summary(f)$r.squared, 6), "\\n");'
                'r <- c(1, 51, 101); cat(sprintf("%d %.6f\\n", r, fitted(f)[r]), sep = "")'],
               check=True)
