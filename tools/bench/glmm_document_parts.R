# Pieces of a mixed-model build-settings document, as the scripts that write the crossed
# benchmark's data sets use them (sourced from the root): a categorical field's dictionary entry
# with the values 0 .. n - 1, a fixed effect of one field, and a random intercept by one subject
# field with a variance-components block; the document's end from the estimation method (the
# objective, REPL or PL, with PQL).
values <- function(n) paste0("<Value value=\"", seq_len(n) - 1L, "\"/>", collapse = "")
categorical <- function(name, n)
    sprintf("    <DataField name=\"%s\" optype=\"categorical\" dataType=\"integer\">%s</DataField>", name, values(n))
fixedEffect <- function(name)
    c("          <ComplexParameter name=\"FixedEffect\">",
      sprintf("            <Parameter name=\"Fields\" type=\"fieldName\"><ListValue><Value value=\"%s\"/></ListValue></Parameter>", name),
      "            <Parameter name=\"NestingLevels\" type=\"integer\"><ListValue><Value value=\"0\"/></ListValue></Parameter>",
      "          </ComplexParameter>")
randomSpec <- function(name)
    c("          <ComplexParameter name=\"RandomSpec\">",
      "            <Parameter name=\"Intercept\" value=\"true\" type=\"boolean\"/>",
      "            <ComplexParameter name=\"SubjectSpec\">",
      sprintf("              <Parameter name=\"Fields\" type=\"fieldName\"><ListValue><Value value=\"%s\"/></ListValue></Parameter>", name),
      "              <Parameter name=\"NestingLevels\" type=\"integer\"><ListValue><Value value=\"0\"/></ListValue></Parameter>",
      "            </ComplexParameter>",
      "            <Parameter name=\"CovarianceType\" value=\"VC\" type=\"enum\"/>",
      "          </ComplexParameter>")
documentEnd <- function(objective)
    c("        <ComplexParameter name=\"EstimateMethod\">",
      sprintf("          <Parameter name=\"ObjectiveFunMethod\" value=\"%s\" type=\"enum\"/>", objective),
      "          <Parameter name=\"RandomEffEstMethod\" value=\"PQL\" type=\"enum\"/>",
      "        </ComplexParameter>",
      "      </Parameters>",
      "    </Extension>",
      "  </MiningBuildTask>",
      "</PMML>")
