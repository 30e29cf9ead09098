#!/usr/bin/Rscript
# The root splits of rpart (r-cran-rpart) on small data sets, split by split, for the C&RT split
# searches; and an R transcription of the twoing and ordered twoing searches.
#
# Usage: Rscript tools/refgen/cart_rpart_splits.R   (from the project root)
#
# Writes testdata/kyphosis.csv (when absent; Kyphosis coded 0 absent, 1 present),
# testdata/car_test_frame.csv (rpart's car.test.frame without Reliability),
# trees/cartgrow/tests/data/cart_rpart_splits.txt and trees/cartgrow/tests/data/cart_twoing_r.txt.
#
# cart_rpart_splits.txt: rpart(cp = 0, xval = 0, minsplit = 2, minbucket = 1, maxdepth = 1,
# maxcompete = p, maxsurrogate = p, usesurrogate = 2) with p predictors. Lines:
#   "case NAME N PRIORS..." (classification; the priors rpart used) or "case NAME N SS" (anova;
#     SS the root's sum of squares);
#   "levels NAME VAR LEVEL..." the codes 0, 1, ... of a nominal predictor's labels;
#   "comp NAME VAR IMPROVE ord CUT" / "comp NAME VAR IMPROVE nom DIRS": every predictor's best
#     split (the primary and the competitors); DIRS one letter per level: L left, R right, - absent;
#   "prim NAME VAR ord LOWLEFT" / "prim NAME VAR nom DIRS": the primary (LOWLEFT 1 when values
#     below the cut go left);
#   "surr NAME VAR ADJ ord CUT LOWLEFT" / "surr NAME VAR ADJ nom DIRS": the surrogates, their
#     directions relative to the primary's left and right.
#
# cart_twoing_r.txt: for each predictor the best split by the transcribed searches (cut points
# between distinct ascending values, midpoints; nominal predictors over every partition in
# Gray-code order with the last present category fixed right; a new best must beat the best so
# far by 1e-10). Lines:
#   "tcase NAME CRITERION PRIORS..." then "tbest NAME VAR IMPROVE ord CUT" or
#   "tbest NAME VAR IMPROVE nom DIRS" (DIRS: L the candidate set, R the rest).
suppressMessages(library(rpart))
num <- function(x) sprintf("%.17g", x)
dirs_of <- function(v) paste(c("L", "-", "R")[v], collapse = "")

if (!file.exists("testdata/kyphosis.csv")) {
  k <- kyphosis
  k$Kyphosis <- as.integer(k$Kyphosis == "present")
  write.csv(k[, c("Kyphosis", "Age", "Number", "Start")], "testdata/kyphosis.csv", row.names = FALSE)
}
ctf <- car.test.frame[, names(car.test.frame) != "Reliability"]
write.csv(ctf, "testdata/car_test_frame.csv", row.names = FALSE)

kyph <- read.csv("testdata/kyphosis.csv")
kyph$Kyphosis <- factor(kyph$Kyphosis)
iris_d <- read.csv("testdata/iris.csv", stringsAsFactors = TRUE)
cars <- read.csv("testdata/car_test_frame.csv", stringsAsFactors = TRUE)

out <- character()
emit <- function(...) out <<- c(out, paste(...))

root_splits <- function(name, formula, data, method, parms = NULL) {
  p <- length(all.vars(formula)) - 1
  if (identical(all.vars(formula)[2], ".")) p <- ncol(data) - 1
  ctl <- rpart.control(cp = 0, xval = 0, minsplit = 2, minbucket = 1, maxdepth = 1,
                       maxcompete = p, maxsurrogate = p, usesurrogate = 2)
  fit <- if (is.null(parms)) rpart(formula, data, method = method, control = ctl)
         else rpart(formula, data, method = method, parms = parms, control = ctl)
  n <- nrow(data)
  if (method == "class") {
    emit("case", name, n, paste(num(fit$parms$prior), collapse = " "))
  } else {
    y <- model.response(model.frame(formula, data))
    emit("case", name, n, num(sum((y - mean(y))^2)))
  }
  for (v in names(data)) if (is.factor(data[[v]]) && v != all.vars(formula)[1])
    emit("levels", name, v, paste(levels(data[[v]]), collapse = " "))
  s <- fit$splits
  vars <- rownames(s)
  nprim <- 1 + fit$frame$ncompete[1]
  split_text <- function(i) {
    if (s[i, "ncat"] > 1) c("nom", dirs_of(fit$csplit[s[i, "index"], seq_len(s[i, "ncat"])]))
    else c("ord", num(s[i, "index"]), as.integer(s[i, "ncat"] < 0))
  }
  for (i in seq_len(nprim)) {
    t <- split_text(i)
    emit("comp", name, vars[i], num(s[i, "improve"]), t[1], t[2])
  }
  t <- split_text(1)
  emit("prim", name, vars[1], t[1], if (t[1] == "ord") t[3] else t[2])
  if (nrow(s) > nprim) for (i in (nprim + 1):nrow(s)) {
    t <- split_text(i)
    emit("surr", name, vars[i], num(s[i, "adj"]), paste(t, collapse = " "))
  }
}

root_splits("kyphosis", Kyphosis ~ Age + Number + Start, kyph, "class")
root_splits("kyphosis_prior", Kyphosis ~ Age + Number + Start, kyph, "class",
            parms = list(prior = c(.5, .5)))
root_splits("iris", Species ~ ., iris_d, "class")
root_splits("cars_type", Type ~ ., cars, "class")
root_splits("cars_price", Price ~ ., cars, "anova")
writeLines(out, "trees/cartgrow/tests/data/cart_rpart_splits.txt")

# ---- twoing and ordered twoing, transcribed ------------------------------------------------
tol <- 1e-10
measure <- function(crit, left, right) {
  pl <- sum(left); pr <- sum(right); pt <- pl + pr
  d <- left / pl - right / pr
  if (crit == "twoing") pl * pr * sum(abs(d))^2 / pt
  else max(abs(cumsum(d))) ^ 2 * pl * pr / pt
}
# p(j) = pi_j n_j / N_j of the records of a group, the node being the root.
probs <- function(cls, w, k, pri, Nj) {
  n <- tapply(w, factor(cls, levels = 0:(k - 1)), sum)
  n[is.na(n)] <- 0
  as.vector(pri * n / Nj)
}
gray_sets <- function(n) {
  set <- integer(n); flag <- TRUE; sets <- list()
  repeat {
    if (flag) e <- n else {
      last <- max(c(0, which(set == 1)))
      if (last <= 1) break
      e <- last - 1
    }
    set[e] <- 1 - set[e]; flag <- !flag
    sets[[length(sets) + 1]] <- set
    if (n == 0) break
  }
  sets
}
twoing_case <- function(name, crit, y, xs, nominal, pri) {
  k <- max(y) + 1
  Nj <- tabulate(y + 1, k)
  emit("tcase", name, crit, paste(num(pri), collapse = " "))
  for (v in names(xs)) {
    x <- xs[[v]]
    node <- probs(y, rep(1, length(y)), k, pri, Nj)
    best <- -1
    if (!(v %in% nominal)) {
      u <- sort(unique(x))
      for (i in seq_len(length(u) - 1)) {
        left <- probs(y[x <= u[i]], rep(1, sum(x <= u[i])), k, pri, Nj)
        g <- measure(crit, left, node - left)
        if (g >= best + tol) { best <- g; cut <- (u[i] + u[i + 1]) / 2 }
      }
      emit("tbest", name, v, num(best), "ord", num(cut))
    } else {
      cats <- sort(unique(x))
      m <- length(cats)
      for (set in gray_sets(m - 1)) {
        inset <- cats[c(set == 1, FALSE)]
        sel <- x %in% inset
        left <- probs(y[sel], rep(1, sum(sel)), k, pri, Nj)
        g <- measure(crit, left, node - left)
        if (g >= best + tol) { best <- g; bestset <- inset }
      }
      all <- 0:max(x)
      emit("tbest", name, v, num(best), "nom",
           paste(ifelse(all %in% bestset, "L", ifelse(all %in% cats, "R", "-")), collapse = ""))
    }
  }
}
out <- character()
iy <- as.integer(iris_d$Species) - 1
twoing_case("iris", "twoing", iy, iris_d[, 1:4], character(), c(1, 1, 1) / 3)
twoing_case("iris", "ordered", iy, iris_d[, 1:4], character(), c(1, 1, 1) / 3)
# An ordinal target: the number of gears (3, 4, 5 coded 0, 1, 2) of mtcars, with equal priors
# against the unequal class sizes; cyl (3 codes) and carb (6 codes) nominal.
mt <- read.csv("testdata/mtcars.csv")
gy <- mt$gear - 3
mx <- data.frame(mpg = mt$mpg, hp = mt$hp, wt = mt$wt, qsec = mt$qsec,
                 cyl = match(mt$cyl, c(4, 6, 8)) - 1, carb = match(mt$carb, c(1, 2, 3, 4, 6, 8)) - 1)
twoing_case("gears", "ordered", gy, mx, c("cyl", "carb"), c(1, 1, 1) / 3)
twoing_case("gears", "twoing", gy, mx, c("cyl", "carb"), c(1, 1, 1) / 3)
writeLines(out, "trees/cartgrow/tests/data/cart_twoing_r.txt")
