// ITK itself reads align's transform file: the original volume, resampled by ITK's own reader,
// transform reader and resampler through PREFIX_xfm.txt onto the original grid, must match
// PREFIX_aligned.nii.gz within interpolation error (correlation above 0.99 inside the head).
//   itk_round_trip ORIGINAL TRANSFORM ALIGNED
// Exits 0 when it does, 1 with the figures when not, 2 when a file cannot be read.
#include <itkBSplineInterpolateImageFunction.h>
#include <itkImage.h>
#include <itkImageFileReader.h>
#include <itkImageRegionConstIterator.h>
#include <itkResampleImageFilter.h>
#include <itkTransform.h>
#include <itkTransformFileReader.h>

#include <cmath>
#include <cstdio>

using Volume = itk::Image<float, 3>;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: itk_round_trip ORIGINAL TRANSFORM ALIGNED\n");
    return 2;
  }
  try {
    auto original = itk::ImageFileReader<Volume>::New();
    original->SetFileName(argv[1]);
    original->Update();
    auto aligned = itk::ImageFileReader<Volume>::New();
    aligned->SetFileName(argv[3]);
    aligned->Update();
    auto transforms = itk::TransformFileReaderTemplate<double>::New();
    transforms->SetFileName(argv[2]);
    transforms->Update();
    using Transform = itk::Transform<double, 3, 3>;
    const auto* transform =
        dynamic_cast<const Transform*>(transforms->GetTransformList()->front().GetPointer());
    if (transform == nullptr) {
      std::fprintf(stderr, "%s: not a 3-D transform\n", argv[2]);
      return 2;
    }
    auto interpolator = itk::BSplineInterpolateImageFunction<Volume, double>::New();
    interpolator->SetSplineOrder(3);
    auto resample = itk::ResampleImageFilter<Volume, Volume>::New();
    resample->SetInput(original->GetOutput());
    resample->SetTransform(transform);
    resample->SetInterpolator(interpolator);
    resample->UseReferenceImageOn();
    resample->SetReferenceImage(original->GetOutput());
    resample->SetDefaultPixelValue(0);
    resample->Update();

    // Inside the head: where either volume is above a tenth of the original's largest value.
    float largest = 0;
    for (itk::ImageRegionConstIterator<Volume> it(original->GetOutput(),
                                                  original->GetOutput()->GetLargestPossibleRegion());
         !it.IsAtEnd(); ++it)
      largest = std::max(largest, it.Get());
    itk::ImageRegionConstIterator<Volume> a(resample->GetOutput(),
                                            resample->GetOutput()->GetLargestPossibleRegion());
    itk::ImageRegionConstIterator<Volume> b(aligned->GetOutput(),
                                            aligned->GetOutput()->GetLargestPossibleRegion());
    double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (; !a.IsAtEnd() && !b.IsAtEnd(); ++a, ++b) {
      if (a.Get() < 0.1 * largest && b.Get() < 0.1 * largest) continue;
      n += 1;
      sa += a.Get();
      sb += b.Get();
      saa += double(a.Get()) * a.Get();
      sbb += double(b.Get()) * b.Get();
      sab += double(a.Get()) * b.Get();
    }
    const double correlation =
        (sab - sa * sb / n) / std::sqrt((saa - sa * sa / n) * (sbb - sb * sb / n));
    std::printf("correlation inside the head: %.4f over %.0f voxels\n", correlation, n);
    if (!(correlation > 0.99)) {
      std::fprintf(stderr, "the aligned volume differs from ITK's resampling (%.4f)\n",
                   correlation);
      return 1;
    }
  } catch (const itk::ExceptionObject& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  return 0;
}
